#include "platform/UdpSocket.h"

#include "platform/SystemErrorText.h"

#include <winsock2.h>

#include <mswsock.h>
#include <ws2tcpip.h>

namespace platform
{
const SocketHandle NO_SOCKET = INVALID_SOCKET;

namespace
{
SOCKET Native(SocketHandle socket)
{
    return static_cast<SOCKET>(socket);
}
} // namespace

SocketHandle OpenUdpSocket()
{
    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET)
        return NO_SOCKET;
    // A browser that the shell starts must not inherit our sockets.
    ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    // Windows reports an ICMP "port unreachable" for an earlier send as a failed receive on
    // the socket; a unicast search that no device answers must time out as it does elsewhere,
    // not fail.
    BOOL report = FALSE;
    DWORD returned = 0;
    ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
               nullptr);
    return static_cast<SocketHandle>(socket);
}

void CloseSocket(SocketHandle socket)
{
    if (socket != NO_SOCKET)
        ::closesocket(Native(socket));
}

bool AllowBroadcast(SocketHandle socket)
{
    const BOOL on = TRUE;
    return ::setsockopt(Native(socket), SOL_SOCKET, SO_BROADCAST,
                        reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

int GrowReceiveBuffer(SocketHandle socket, int bytes)
{
    ::setsockopt(Native(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bytes),
                 sizeof bytes);
    int granted = 0;
    int length = sizeof granted;
    if (::getsockopt(Native(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&granted),
                     &length) != 0)
        return 0;
    return granted;
}

std::string LastSocketErrorText()
{
    return SystemErrorText(static_cast<unsigned long>(::WSAGetLastError()));
}

int SendDatagram(SocketHandle socket, const void* data, int length, std::uint32_t address,
                 std::uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    const int sent = ::sendto(Native(socket), static_cast<const char*>(data), length, 0,
                              reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == SOCKET_ERROR ? -1 : sent;
}

int WaitReadable(SocketHandle socket, int seconds, int microseconds)
{
    // select may change both the set and the time-out, so both are made afresh each wait.
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(Native(socket), &readSet);
    timeval timeout{seconds, microseconds};
    const int ready = ::select(0, &readSet, nullptr, nullptr, &timeout);
    return ready == SOCKET_ERROR ? -1 : ready;
}

int ReceiveDatagram(SocketHandle socket, void* buffer, int room, std::uint32_t* fromAddress,
                    std::uint16_t* fromPort)
{
    sockaddr_in from{};
    int fromLength = sizeof from;
    // A datagram longer than `room` fails here with WSAEMSGSIZE; its rest is discarded.
    const int length = ::recvfrom(Native(socket), static_cast<char*>(buffer), room, 0,
                                  reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (length == SOCKET_ERROR)
        return ::WSAGetLastError() == WSAEMSGSIZE ? OVERSIZED_DATAGRAM : -1;
    if (fromAddress)
        *fromAddress = ntohl(from.sin_addr.s_addr);
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    return length;
}

int ReceiveWaitingDatagram(SocketHandle socket, void* buffer, int room)
{
    const int ready = WaitReadable(socket, 0, 0);
    if (ready == 0)
        return NOTHING_WAITING;
    if (ready < 0)
        return -1;
    return ReceiveDatagram(socket, buffer, room, nullptr, nullptr);
}
} // namespace platform
