#include "platform/DatagramDestination.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform
{
bool ReportDestinations(SocketHandle socket)
{
    const int on = 1;
    return ::setsockopt(socket, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0;
}

int ReceiveWithDestination(SocketHandle socket, void* buffer, int room, std::uint32_t* fromAddress,
                           std::uint16_t* fromPort, std::uint32_t* toAddress)
{
    sockaddr_in from{};
    iovec data{buffer, static_cast<std::size_t>(room)};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t length;
    do
        length = ::recvmsg(socket, &message, MSG_DONTWAIT);
    while (length < 0 && errno == EINTR);
    // A cut datagram is dropped whole, as ReceiveDatagram does.
    if (length < 0 || (message.msg_flags & MSG_TRUNC))
        return -1;

    std::uint32_t to = 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
        {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(header), sizeof info);
            to = ntohl(info.ipi_addr.s_addr);
        }
    if (fromAddress)
        *fromAddress = ntohl(from.sin_addr.s_addr);
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    if (toAddress)
        *toAddress = to;
    return static_cast<int>(length);
}
} // namespace platform
