#include "platform/DatagramDestination.h"

#include <winsock2.h>

#include <mswsock.h>
#include <ws2tcpip.h>

#include <array>
#include <cstring>

namespace platform
{
namespace
{
SOCKET Native(SocketHandle socket)
{
    return static_cast<SOCKET>(socket);
}

// WSARecvMsg is an extension of the socket's provider, looked up for each read: the provider
// may be unloaded when the library is cleaned up.
LPFN_WSARECVMSG RecvMsgOf(SOCKET socket)
{
    GUID id = WSAID_WSARECVMSG;
    LPFN_WSARECVMSG function = nullptr;
    DWORD returned = 0;
    if (::WSAIoctl(socket, SIO_GET_EXTENSION_FUNCTION_POINTER, &id, sizeof id, &function,
                   sizeof function, &returned, nullptr, nullptr) != 0)
        return nullptr;
    return function;
}
} // namespace

bool ReportDestinations(SocketHandle socket)
{
    const DWORD on = 1;
    return ::setsockopt(Native(socket), IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on),
                        sizeof on) == 0;
}

int ReceiveWithDestination(SocketHandle socket, void* buffer, int room, std::uint32_t* fromAddress,
                           std::uint16_t* fromPort, std::uint32_t* toAddress)
{
    const SOCKET native = Native(socket);
    sockaddr_in from{};
    std::uint32_t to = 0;
    int length = 0;
    // A datagram longer than `room` fails either way with WSAEMSGSIZE.
    if (const LPFN_WSARECVMSG recvMsg = RecvMsgOf(native))
    {
        WSABUF data{static_cast<ULONG>(room), static_cast<char*>(buffer)};
        alignas(WSACMSGHDR) std::array<char, WSA_CMSG_SPACE(sizeof(IN_PKTINFO))> control{};
        WSAMSG message{};
        message.name = reinterpret_cast<sockaddr*>(&from);
        message.namelen = sizeof from;
        message.lpBuffers = &data;
        message.dwBufferCount = 1;
        message.Control = {static_cast<ULONG>(control.size()), control.data()};
        DWORD received = 0;
        if (recvMsg(native, &message, &received, nullptr, nullptr) != 0)
            return -1;
        length = static_cast<int>(received);
        for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header;
             header = WSA_CMSG_NXTHDR(&message, header))
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
            {
                IN_PKTINFO info{};
                std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
                to = ntohl(info.ipi_addr.s_addr);
            }
    }
    else
    {
        // Without WSARecvMsg the destination stays unknown.
        int fromLength = sizeof from;
        length = ::recvfrom(native, static_cast<char*>(buffer), room, 0,
                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (length == SOCKET_ERROR)
            return -1;
    }
    if (fromAddress)
        *fromAddress = ntohl(from.sin_addr.s_addr);
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    if (toAddress)
        *toAddress = to;
    return length;
}
} // namespace platform
