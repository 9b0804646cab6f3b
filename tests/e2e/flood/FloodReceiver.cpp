/*
 * Plays a flood's requester over one loopback UDP socket. The constructor enlarges the buffer,
 * turns on drop counting and binds to a port the kernel picks; any failure there leaves the handle
 * at -1, so check IsOpen() first. SendSearch uses that same socket, which is why the replies
 * arrive where Collect reads. Collect can be called repeatedly: each call returns its own count,
 * while the drop figure carries on across calls.
 */
#include "e2e/flood/FloodReceiver.h"

#include "discovery/DiscoveryProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{
constexpr int RECEIVE_BUFFER_BYTES = 16 * 1024 * 1024;
// Room for more than the largest flood datagram, so that an oversized one shows its length.
constexpr std::size_t RECEIVE_ROOM = 2048;
} // namespace

CFloodReceiver::CFloodReceiver()
{
    m_hSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_hSocket < 0)
        return;
    // Root (as in the isolated network) may pass net.core.rmem_max.
    if (::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUFFORCE, &RECEIVE_BUFFER_BYTES,
                     sizeof RECEIVE_BUFFER_BYTES) != 0)
        ::setsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &RECEIVE_BUFFER_BYTES,
                     sizeof RECEIVE_BUFFER_BYTES);
    const int on = 1;
    ::setsockopt(m_hSocket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    // The zero port in `local` asks the kernel for a free one, and getsockname writes the chosen
    // port back.
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        ::close(m_hSocket);
        // Back to -1, so that the destructor does not close the handle a second time.
        m_hSocket = -1;
        return;
    }
    m_nPort = ntohs(local.sin_port);
}

CFloodReceiver::~CFloodReceiver()
{
    if (m_hSocket >= 0)
        ::close(m_hSocket);
}

bool CFloodReceiver::SendSearch(std::uint16_t port)
{
    std::array<std::uint8_t, DISCOVERY_PACKET_SIZE> request{};
    request[0] = REQUEST_LEAD_BYTE;
    request[1] = CMD_SEARCH;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::sendto(m_hSocket, request.data(), request.size(), 0,
                    reinterpret_cast<const sockaddr*>(&target),
                    sizeof target) == static_cast<ssize_t>(request.size());
}

long long CFloodReceiver::Collect(const Visitor& visit, std::chrono::milliseconds quiet,
                                  std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    std::vector<std::uint8_t> room(RECEIVE_ROOM);
    long long count = 0;
    while (Clock::now() < deadline)
    {
        pollfd watched{m_hSocket, POLLIN, 0};
        // The quiet time starts anew with each datagram, and `limit` is looked at only between
        // polls, so a call may last up to `quiet` beyond it.
        if (::poll(&watched, 1, static_cast<int>(quiet.count())) <= 0)
            break;
        // The alignment lets the CMSG macros read headers in place; there is room for just the one
        // 32-bit counter.
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(std::uint32_t))> control{};
        iovec data{room.data(), room.size()};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        // Does not block even if the datagram poll announced has gone, so the loop gets back to
        // its deadline.
        const ssize_t length = ::recvmsg(m_hSocket, &message, MSG_DONTWAIT);
        if (length < 0)
            continue;
        const auto at = Clock::now();
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header;
             header = CMSG_NXTHDR(&message, header))
        {
            if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SO_RXQ_OVFL)
            {
                std::uint32_t dropped = 0;
                std::memcpy(&dropped, CMSG_DATA(header), sizeof dropped);
                // The kernel reports a running total for the socket, so it replaces the old
                // figure: reports of 5 and then 8 mean 8 drops, not 13.
                m_nDropped = dropped;
            }
        }
        ++count;
        // The span points into `room`, which the next read overwrites, so a visitor must copy what
        // it wants to keep.
        visit(std::span<const std::uint8_t>(room.data(), static_cast<std::size_t>(length)), at);
    }
    return count;
}
