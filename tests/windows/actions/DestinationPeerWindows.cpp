/*
 * Gives a test a UDP socket that notes which address each datagram was sent to and can answer its
 * sender. The constructor opens the socket and binds it to a free port. Receive then fills a
 * Datagram, whose sender address and port Reply uses as its target. A socket that failed to open
 * stays -1.
 */
#include "../unit/actions/DestinationPeer.h"

#include "platform/DatagramDestination.h"

#include <winsock2.h>

#include <ws2tcpip.h>

// CDestinationPeer on Windows. The header keeps the socket as an int: Windows keeps socket handles,
// like every kernel handle, within 32 bits so that 32- and 64-bit programs can share them.

namespace
{
SOCKET Native(int socket)
{
    // Going through unsigned stops sign extension: 0x80000004 held as a negative int would
    // otherwise widen to 0xFFFFFFFF80000004 in a 64-bit program.
    return socket == -1 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<unsigned>(socket));
}
} // namespace

CDestinationPeer::CDestinationPeer()
{
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET)
        return;
    m_Socket = static_cast<int>(socket);
    const DWORD on = 1;
    platform::ReportDestinations(socket);
    ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // The port is left at zero, so the system picks one and getsockname reads it back.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
    {
        int length = sizeof local;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
        m_nPort = ntohs(local.sin_port);
    }
}

CDestinationPeer::~CDestinationPeer()
{
    if (m_Socket != -1)
        ::closesocket(Native(m_Socket));
}

std::optional<CDestinationPeer::Datagram>
CDestinationPeer::Receive(std::chrono::milliseconds timeout)
{
    const SOCKET socket = Native(m_Socket);
    WSAPOLLFD watched{socket, POLLRDNORM, 0};
    // A time-out (0) and a failed poll (negative) both give no datagram.
    if (::WSAPoll(&watched, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    Datagram datagram;
    // Larger than any IPv4 UDP payload, so nothing is cut off; the buffer shrinks to the received
    // length below.
    datagram.bytes.resize(65536);
    const int length = platform::ReceiveWithDestination(
        socket, datagram.bytes.data(), static_cast<int>(datagram.bytes.size()),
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
    // Datagram keeps address and port in host byte order, hence the conversions.
    target.sin_addr.s_addr = htonl(request.fromAddress);
    return ::sendto(Native(m_Socket), bytes.data(), static_cast<int>(bytes.size()), 0,
                    reinterpret_cast<sockaddr*>(&target),
                    sizeof target) == static_cast<int>(bytes.size());
}
