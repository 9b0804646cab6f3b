#include "platform/UdpSocket.h"

#include "platform/SocketAddressPosix.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform
{
const SocketHandle NO_SOCKET = -1;

SocketHandle OpenUdpSocket()
{
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

void CloseSocket(SocketHandle socket)
{
    if (socket != NO_SOCKET)
        ::close(socket);
}

bool AllowBroadcast(SocketHandle socket)
{
    const int on = 1;
    return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

int GrowReceiveBuffer(SocketHandle socket, int bytes)
{
    // Root may go past net.core.rmem_max; anyone else gets at most that.
    if (::setsockopt(socket, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    int granted = 0;
    socklen_t length = sizeof granted;
    if (::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0)
        return 0;
    return granted / 2; // Linux reports twice the payload room it books
}

std::string LastSocketErrorText()
{
    return std::strerror(errno);
}

int SendDatagram(SocketHandle socket, const void* data, int length, std::uint32_t address,
                 std::uint16_t port)
{
    const sockaddr_in target = MakeIPv4Address(address, port);
    ssize_t sent;
    do
        sent = ::sendto(socket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&target), sizeof target);
    while (sent < 0 && errno == EINTR);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int WaitReadable(SocketHandle socket, int seconds, int microseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline =
        Clock::now() + std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds);
    for (;;)
    {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd watched{socket, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR)
            continue; // a signal is no failure of the wait
        if (ready > 0 && !(watched.revents & (POLLIN | POLLERR)))
            return -1;
        return ready < 0 ? -1 : ready;
    }
}

namespace
{
ssize_t ReceiveFrom(SocketHandle socket, void* buffer, int room, int flags, sockaddr_in* from)
{
    socklen_t fromLength = sizeof *from;
    // MSG_TRUNC makes the call report the datagram's real length, so an oversized one shows.
    ssize_t length;
    do
        length = ::recvfrom(socket, buffer, static_cast<std::size_t>(room), flags | MSG_TRUNC,
                            reinterpret_cast<sockaddr*>(from), &fromLength);
    while (length < 0 && errno == EINTR);
    return length;
}
} // namespace

int ReceiveDatagram(SocketHandle socket, void* buffer, int room, std::uint32_t* fromAddress,
                    std::uint16_t* fromPort)
{
    sockaddr_in from{};
    const ssize_t length = ReceiveFrom(socket, buffer, room, 0, &from);
    if (length > room)
        return OVERSIZED_DATAGRAM;
    if (length < 0)
        return -1;
    if (fromAddress)
        *fromAddress = ntohl(from.sin_addr.s_addr);
    if (fromPort)
        *fromPort = ntohs(from.sin_port);
    return static_cast<int>(length);
}

int ReceiveWaitingDatagram(SocketHandle socket, void* buffer, int room)
{
    sockaddr_in from{};
    const ssize_t length = ReceiveFrom(socket, buffer, room, MSG_DONTWAIT, &from);
    if (length < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return NOTHING_WAITING;
    if (length > room)
        return OVERSIZED_DATAGRAM;
    if (length < 0)
        return -1;
    return static_cast<int>(length);
}
} // namespace platform
