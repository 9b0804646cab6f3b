#include "../unit/actions/DestinationPeer.h"

#include <winsock2.h>

#include <mswsock.h>
#include <ws2tcpip.h>

#include <array>
#include <cstring>

// CDestinationPeer on Windows: WSARecvMsg with IP_PKTINFO tells the address a datagram was sent
// to. The header keeps the socket as an int: Windows keeps socket handles, like every kernel
// handle, within 32 bits so that 32- and 64-bit programs can share them.

namespace
{
// The socket library stays started for the test program's whole life.
const bool g_bStarted = []
{
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
}();

SOCKET Native(int socket)
{
    return socket == -1 ? INVALID_SOCKET : static_cast<SOCKET>(static_cast<unsigned>(socket));
}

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

CDestinationPeer::CDestinationPeer()
{
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET)
        return;
    m_Socket = static_cast<int>(socket);
    const DWORD on = 1;
    ::setsockopt(socket, IPPROTO_IP, IP_PKTINFO, reinterpret_cast<const char*>(&on), sizeof on);
    ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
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
    if (::WSAPoll(&watched, 1, static_cast<int>(timeout.count())) <= 0)
        return std::nullopt;
    const LPFN_WSARECVMSG recvMsg = RecvMsgOf(socket);
    if (!recvMsg)
        return std::nullopt;
    Datagram datagram;
    datagram.bytes.resize(65536);
    sockaddr_in from{};
    WSABUF data{static_cast<ULONG>(datagram.bytes.size()),
                reinterpret_cast<char*>(datagram.bytes.data())};
    alignas(WSACMSGHDR) std::array<char, WSA_CMSG_SPACE(sizeof(IN_PKTINFO))> control{};
    WSAMSG message{};
    message.name = reinterpret_cast<sockaddr*>(&from);
    message.namelen = sizeof from;
    message.lpBuffers = &data;
    message.dwBufferCount = 1;
    message.Control = {static_cast<ULONG>(control.size()), control.data()};
    DWORD length = 0;
    if (recvMsg(socket, &message, &length, nullptr, nullptr) != 0)
        return std::nullopt;
    datagram.bytes.resize(length);
    datagram.fromAddress = ntohl(from.sin_addr.s_addr);
    datagram.fromPort = ntohs(from.sin_port);
    for (WSACMSGHDR* header = WSA_CMSG_FIRSTHDR(&message); header;
         header = WSA_CMSG_NXTHDR(&message, header))
    {
        if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
        {
            IN_PKTINFO info{};
            std::memcpy(&info, WSA_CMSG_DATA(header), sizeof info);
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
    return ::sendto(Native(m_Socket), bytes.data(), static_cast<int>(bytes.size()), 0,
                    reinterpret_cast<sockaddr*>(&target),
                    sizeof target) == static_cast<int>(bytes.size());
}
