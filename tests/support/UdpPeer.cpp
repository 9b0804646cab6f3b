/*
 * Plays one end of a UDP exchange, with small per-platform helpers for closing, polling and
 * binding under a common socket class. The constructor binds the socket and learns its port,
 * Receive waits for a datagram meant for the bound address, and SendTo answers from the same
 * socket. MakeReply builds the text such an answer can carry.
 */
#include "support/UdpPeer.h"

#include "platform/DatagramDestination.h"

#ifdef _WIN32
#include <winsock2.h>

#include <ws2tcpip.h>
using socklen_t = int;
namespace
{
int CloseNative(std::intptr_t socket)
{
    return ::closesocket(static_cast<SOCKET>(socket));
}
int Poll(std::intptr_t socket, int timeoutMs)
{
    WSAPOLLFD watched{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    return ::WSAPoll(&watched, 1, timeoutMs);
}

// Windows binds no socket to a broadcast address: a peer meant to hear only datagrams sent to
// one is bound to every address instead, and tells them apart by the address they were sent to.
int BindOrBindAll(std::intptr_t socket, sockaddr_in& local)
{
    const SOCKET native = static_cast<SOCKET>(socket);
    if (::bind(native, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0)
        return 0;
    // The port set by the caller stays in `local`; only the address is widened.
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    return ::bind(native, reinterpret_cast<sockaddr*>(&local), sizeof local);
}
} // namespace
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
namespace
{
int CloseNative(std::intptr_t socket)
{
    return ::close(static_cast<int>(socket));
}
int Poll(std::intptr_t socket, int timeoutMs)
{
    pollfd watched{static_cast<int>(socket), POLLIN, 0};
    return ::poll(&watched, 1, timeoutMs);
}

// A socket bound to a broadcast address hears only what is sent to that address.
int BindOrBindAll(std::intptr_t socket, sockaddr_in& local)
{
    return ::bind(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&local), sizeof local);
}
} // namespace
#endif

#include <algorithm>
#include <cstdio>

CUdpPeer::CUdpPeer(std::uint32_t address, std::uint16_t port)
{
    m_Socket = static_cast<std::intptr_t>(::socket(AF_INET, SOCK_DGRAM, 0));
    const int on = 1;
    const auto* option = reinterpret_cast<const char*>(&on);
    ::setsockopt(Native(), SOL_SOCKET, SO_BROADCAST, option, sizeof on);
    ::setsockopt(Native(), SOL_SOCKET, SO_REUSEADDR, option, sizeof on);
    platform::ReportDestinations(Native());
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    local.sin_addr.s_addr = htonl(address);
    // Keeps the address asked for, even if the bind fell back to every address, because Receive
    // filters by it.
    m_dwAddress = address;
    // After a failed bind Port() stays 0, which is how a caller can tell.
    if (BindOrBindAll(m_Socket, local) == 0)
    {
        // Reads the port back, since a request for port 0 leaves the choice to the system.
        socklen_t length = sizeof local;
        ::getsockname(Native(), reinterpret_cast<sockaddr*>(&local), &length);
        m_nPort = ntohs(local.sin_port);
    }
}

CUdpPeer::~CUdpPeer()
{
    if (m_Socket >= 0)
        CloseNative(m_Socket);
}

// Gives nothing on timeout or on a poll or receive error. The deadline is fixed once, so skipped
// datagrams do not extend the wait.
std::optional<CUdpPeer::Datagram> CUdpPeer::Receive(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Datagram datagram;
    int length = -1;
    for (;;)
    {
        // Rounds up: with 0.4 ms left the poll waits 1 ms, where truncation to 0 would give up
        // early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped at 0 because a negative timeout would make the poll wait forever.
        if (Poll(m_Socket, static_cast<int>(std::max<long long>(left.count(), 0))) <= 0)
            return std::nullopt;
        // Larger than any UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
        datagram.bytes.resize(65536);
        length = platform::ReceiveWithDestination(
            Native(), datagram.bytes.data(), static_cast<int>(datagram.bytes.size()),
            &datagram.fromAddress, &datagram.fromPort, &datagram.toAddress);
        if (length < 0)
            return std::nullopt;
        // Only on Windows does a peer meant for one broadcast address hear the others too.
        const std::uint32_t to = datagram.toAddress;
        if (to == 0 || m_dwAddress == 0 || to == m_dwAddress)
            break;
    }
    datagram.bytes.resize(static_cast<std::size_t>(length));
    return datagram;
}

bool CUdpPeer::SendTo(std::string_view bytes, std::uint32_t address, std::uint16_t port)
{
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    // True means the system took the whole datagram, not that it arrived.
    return ::sendto(Native(), bytes.data(), static_cast<int>(bytes.size()), 0,
                    reinterpret_cast<sockaddr*>(&target),
                    sizeof target) == static_cast<int>(bytes.size());
}

std::string MakeReply(std::uint32_t ipaddr, std::string_view mac, std::string_view desc,
                      std::string_view type, std::string_view sn, std::uint32_t netmask,
                      std::uint32_t gateway)
{
    // The formatted text is always 97 characters plus the terminator, as each number takes eight
    // hex digits: 0x0A4D0032 becomes 0a4d0032.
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
    // The zero byte counts in the string's size, so SendTo transmits it too.
    reply.push_back('\0');
    return reply;
}
