#include "DestinationPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

CDestinationPeer::CDestinationPeer()
{
    m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_Socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    ::setsockopt(m_Socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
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
    if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    Datagram datagram;
    datagram.bytes.resize(65536);
    sockaddr_in from{};
    iovec data{datagram.bytes.data(), datagram.bytes.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t length = ::recvmsg(m_Socket, &message, 0);
    if (length < 0)
        return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(length));
    datagram.fromAddress = ntohl(from.sin_addr.s_addr);
    datagram.fromPort = ntohs(from.sin_port);
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
    {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
        {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            datagram.toAddress = ntohl(info.ipi_addr.s_addr);
        }
    }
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
