#include "tools/sim/SimServer.h"

#include "platform/DatagramDestination.h"
#include "platform/SocketAddressPosix.h"
#include "tools/sim/SimFlood.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
// Per turn of the loop; a burst of 10,000 replies still lets requests in between.
constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;

void GrowBuffer(int socket, int forced, int plain)
{
    // Root may pass the system's limit; anyone else gets at most that.
    if (::setsockopt(socket, SOL_SOCKET, forced, &SOCKET_BUFFER_BYTES,
                     sizeof SOCKET_BUFFER_BYTES) != 0)
        ::setsockopt(socket, SOL_SOCKET, plain, &SOCKET_BUFFER_BYTES, sizeof SOCKET_BUFFER_BYTES);
}

// The stop requests, and SIGHUP, the reload request.
sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}
} // namespace

CSimServer::~CSimServer()
{
    if (m_hSocket >= 0)
        ::close(m_hSocket);
    if (m_hSignals >= 0)
        ::close(m_hSignals);
}

bool CSimServer::BlockStopSignals()
{
    const sigset_t signals = StopSignals();
    return ::sigprocmask(SIG_BLOCK, &signals, nullptr) == 0;
}

bool CSimServer::Start(std::string& error)
{
    const sigset_t signals = StopSignals();
    m_hSignals = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_hSignals < 0)
    {
        error = std::string("cannot watch for stop signals: ") + std::strerror(errno);
        return false;
    }

    m_hSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_hSocket < 0)
    {
        error = std::string("cannot create a UDP socket: ") + std::strerror(errno);
        return false;
    }
    // The log names the address each request was sent to, broadcast or not.
    platform::ReportDestinations(m_hSocket);
    GrowBuffer(m_hSocket, SO_RCVBUFFORCE, SO_RCVBUF);
    GrowBuffer(m_hSocket, SO_SNDBUFFORCE, SO_SNDBUF);

    sockaddr_in local = platform::MakeIPv4Address(m_Options.bindAddress, m_Options.port);
    if (::bind(m_hSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    {
        error = "cannot bind " + DottedAddress(m_Options.bindAddress) + ":" +
                std::to_string(m_Options.port) + ": " + std::strerror(errno);
        return false;
    }
    socklen_t length = sizeof local;
    ::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&local), &length);
    m_nPort = ntohs(local.sin_port);

    return FinishStart(error);
}

int CSimServer::Run()
{
    std::array<pollfd, 2> watched{};
    watched[0] = {m_hSignals, POLLIN, 0};
    watched[1] = {m_hSocket, POLLIN, 0};
    for (;;)
    {
        const int ready = ::poll(watched.data(), watched.size(), MillisecondsToWait());
        if (ready < 0 && errno != EINTR)
        {
            std::fprintf(stderr, "parvex-sim: waiting failed: %s\n", std::strerror(errno));
            return 1;
        }
        if (ready > 0 && (watched[0].revents & POLLIN))
        {
            signalfd_siginfo received{};
            if (::read(m_hSignals, &received, sizeof received) == sizeof received)
            {
                if (received.ssi_signo == SIGHUP)
                    ReloadDevices();
                else
                {
                    ReportStop("signal " + std::to_string(received.ssi_signo));
                    return 0;
                }
            }
        }
        if (ready > 0 && (watched[1].revents & POLLIN))
            ReadRequests();
        SendEverythingDue();
    }
}

void CSimServer::Send(const SimDatagram& datagram, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in target = platform::MakeIPv4Address(address, port);
    ssize_t sent;
    do
        sent = ::sendto(m_hSocket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&target), sizeof target);
    while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(datagram.size()))
    {
        ++m_nSent;
        return;
    }
    ReportSendFailure(datagram.size(), address, port,
                      sent < 0 ? std::strerror(errno) : "short send");
}

std::size_t CSimServer::SendMany(std::span<const SimDatagram> datagrams, std::uint32_t address,
                                 std::uint16_t port)
{
    constexpr std::size_t MAX_PER_CALL = 64;
    sockaddr_in target = platform::MakeIPv4Address(address, port);
    std::array<mmsghdr, MAX_PER_CALL> headers{};
    std::array<iovec, MAX_PER_CALL> pieces{};
    std::size_t sent = 0;
    while (!datagrams.empty())
    {
        const std::size_t count = std::min(datagrams.size(), MAX_PER_CALL);
        for (std::size_t i = 0; i < count; ++i)
        {
            pieces[i].iov_base = const_cast<std::uint8_t*>(datagrams[i].data());
            pieces[i].iov_len = datagrams[i].size();
            headers[i] = mmsghdr{};
            headers[i].msg_hdr.msg_name = &target;
            headers[i].msg_hdr.msg_namelen = sizeof target;
            headers[i].msg_hdr.msg_iov = &pieces[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        const int done =
            ::sendmmsg(m_hSocket, headers.data(), static_cast<unsigned>(count), MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            // The first of them failed: one send on its own tells why, and the rest go on.
            const long long before = m_nSent;
            Send(datagrams.front(), address, port);
            sent += static_cast<std::size_t>(m_nSent - before);
            datagrams = datagrams.subspan(1);
            continue;
        }
        // As for a single send, only a datagram that went out whole counts as sent.
        const auto went = static_cast<std::size_t>(done);
        for (std::size_t i = 0; i < went; ++i)
            if (headers[i].msg_len == datagrams[i].size())
            {
                ++sent;
                ++m_nSent;
            }
        datagrams = datagrams.subspan(went);
    }
    return sent;
}
