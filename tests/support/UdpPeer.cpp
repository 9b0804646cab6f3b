#include "support/UdpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>

CUdpPeer::CUdpPeer(std::uint32_t address, std::uint16_t port)
{
    m_Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_Socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    ::setsockopt(m_Socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    if (::bind(m_Socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
    {
        socklen_t length = sizeof local;
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&local), &length);
        m_nPort = ntohs(local.sin_port);
    }
}

CUdpPeer::~CUdpPeer()
{
    if (m_Socket >= 0)
        ::close(m_Socket);
}

std::optional<CUdpPeer::Datagram> CUdpPeer::Receive(std::chrono::milliseconds timeout)
{
    pollfd watched{m_Socket, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    Datagram datagram;
    datagram.bytes.resize(65536);
    sockaddr_in from{};
    socklen_t fromLength = sizeof from;
    const ssize_t length = ::recvfrom(m_Socket, datagram.bytes.data(), datagram.bytes.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length < 0)
        return std::nullopt;
    datagram.bytes.resize(static_cast<std::size_t>(length));
    datagram.fromAddress = ntohl(from.sin_addr.s_addr);
    datagram.fromPort = ntohs(from.sin_port);
    return datagram;
}

bool CUdpPeer::SendTo(std::string_view bytes, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    return ::sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&target),
                    sizeof target) == static_cast<ssize_t>(bytes.size());
}

std::string MakeReply(std::uint32_t ipaddr, std::string_view mac, std::string_view desc,
                      std::string_view type, std::string_view sn, std::uint32_t netmask,
                      std::uint32_t gateway)
{
    char numbers[128];
    std::snprintf(numbers, sizeof numbers,
                  "<ipaddr>%08x</ipaddr><netmask>%08x</netmask><gateway>%08x</gateway>"
                  "<iptype>1</iptype>",
                  ipaddr, netmask, gateway);
    std::string reply(numbers);
    reply.append("<macaddr>").append(mac).append("</macaddr>");
    reply.append("<desc>").append(desc).append("</desc>");
    reply.append("<type>").append(type).append("</type>");
    reply.append("<sn>").append(sn).append("</sn>");
    reply.push_back('\0');
    return reply;
}
