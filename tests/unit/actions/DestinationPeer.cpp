/*
 * A UDP endpoint that reports, with each datagram, the address it was sent to, and can answer the
 * sender. The constructor binds a port, Receive waits for one datagram, and Reply takes its target
 * from a datagram received earlier. Addresses and ports are kept in host byte order and converted
 * only for the socket calls.
 */
#include "DestinationPeer.h"

#include "platform/DatagramDestination.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

CDestinationPeer::CDestinationPeer()
{
    m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    platform::ReportDestinations(m_Socket);
    ::setsockopt(m_Socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // The port stays zero, so the system picks a free one, which is read back after the bind.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_Socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
    {
        socklen_t length = sizeof local;
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&local), &length);
        m_nPort = ntohs(local.sin_port);
    }
}

CDestinationPeer::~CDestinationPeer()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
}

std::optional<CDestinationPeer::Datagram>
CDestinationPeer::Receive(std::chrono::milliseconds timeout)
{
    pollfd watched{m_Socket, POLLIN, 0};
    // Zero means the time ran out and a negative value an error; both count as no datagram.
    if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    Datagram datagram;
    // Larger than any UDP payload over IPv4, so nothing is cut off; the buffer shrinks to the
    // received length below.
    datagram.bytes.resize(65536);
    const int length = platform::ReceiveWithDestination(
        m_Socket, datagram.bytes.data(), static_cast<int>(datagram.bytes.size()),
        &datagram.fromAddress, &datagram.fromPort, &datagram.toAddress);
    if (length < 0)
        return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(length));
    return datagram;
}

bool CDestinationPeer::Reply(const Datagram& request, std::string_view bytes)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(request.fromPort);
    target.sin_addr.s_addr = htonl(request.fromAddress);
    return ::sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
                    sizeof target) == static_cast<ssize_t>(bytes.size());
}
