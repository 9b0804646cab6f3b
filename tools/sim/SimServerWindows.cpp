#include "tools/sim/SimServer.h"

#include "platform/DatagramDestination.h"
#include "platform/SystemErrorText.h"
#include "tools/sim/SimFlood.h"

#include <winsock2.h>

#include <mswsock.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>

// The simulator's socket and wait on Windows: Windows Sockets 2, and the console's control events
// as stop requests.

namespace
{
constexpr int SOCKET_BUFFER_BYTES = 4 * 1024 * 1024;
// A send that finds the socket's buffer full waits this long for room, as a blocking one would.
constexpr long SEND_ROOM_WAIT_MS = 1000;
// What a console's closing grants the handler before the system ends the process anyway.
constexpr DWORD CLOSE_GRACE_MS = 3000;

// Set on the system's own thread by the console control handler; the loop waits on it.
HANDLE g_hStopEvent = nullptr;
// Set by the loop when it has ended, so that a closing console waits for the summary line.
HANDLE g_hEndedEvent = nullptr;
std::atomic<DWORD> g_nStopControl{0};

BOOL WINAPI OnConsoleControl(DWORD control)
{
    switch (control)
    {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_nStopControl = control;
        ::SetEvent(g_hStopEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns: let the loop finish its log first.
        g_nStopControl = control;
        ::SetEvent(g_hStopEvent);
        ::WaitForSingleObject(g_hEndedEvent, CLOSE_GRACE_MS);
        return TRUE;
    default:
        return FALSE;
    }
}

const char* ControlName(DWORD control)
{
    switch (control)
    {
    case CTRL_C_EVENT:
        return "Ctrl+C";
    case CTRL_BREAK_EVENT:
        return "Ctrl+Break";
    case CTRL_CLOSE_EVENT:
        return "the console's closing";
    default:
        return "the session's end";
    }
}

// "Words (code)", as the log and the messages show socket errors.
std::string ErrorText(int code)
{
    std::string message = platform::SystemErrorText(static_cast<unsigned long>(code));
    if (message.rfind("error ", 0) == 0)
        return message;
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message + " (" + std::to_string(code) + ")";
}

SOCKET Native(std::uintptr_t socket)
{
    return static_cast<SOCKET>(socket);
}

void GrowBuffer(SOCKET socket, int option)
{
    ::setsockopt(socket, SOL_SOCKET, option, reinterpret_cast<const char*>(&SOCKET_BUFFER_BYTES),
                 sizeof SOCKET_BUFFER_BYTES);
}

bool WaitForSendRoom(SOCKET socket)
{
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(socket, &writable);
    timeval timeout{SEND_ROOM_WAIT_MS / 1000, (SEND_ROOM_WAIT_MS % 1000) * 1000};
    return ::select(0, nullptr, &writable, nullptr, &timeout) == 1;
}
} // namespace

CSimServer::~CSimServer()
{
    if (m_hSocket != INVALID_SOCKET)
        ::closesocket(Native(m_hSocket));
    if (m_hSocketEvent)
        ::WSACloseEvent(m_hSocketEvent);
    if (m_hReloadEvent)
        ::CloseHandle(m_hReloadEvent);
}

bool CSimServer::BlockStopSignals()
{
    g_hStopEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_hEndedEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return g_hStopEvent && g_hEndedEvent && ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool CSimServer::Start(std::string& error)
{
    if (m_SocketLibrary.StartResult() != 0)
    {
        error = "cannot start Windows Sockets: " + ErrorText(m_SocketLibrary.StartResult());
        return false;
    }

    const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (socket == INVALID_SOCKET)
    {
        error = "cannot create a UDP socket: " + ErrorText(::WSAGetLastError());
        return false;
    }
    m_hSocket = static_cast<std::uintptr_t>(socket);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    // A requester that has gone sends back an ICMP "port unreachable", which Windows would
    // report as a failed receive of the next request.
    BOOL report = FALSE;
    DWORD returned = 0;
    ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr,
               nullptr);
    // The log names the address each request was sent to, broadcast or not; where the system
    // cannot say, that address is logged as 0.0.0.0.
    platform::ReportDestinations(m_hSocket);
    GrowBuffer(socket, SO_RCVBUF);
    GrowBuffer(socket, SO_SNDBUF);

    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_Options.port);
    local.sin_addr.s_addr = htonl(m_Options.bindAddress);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    {
        error = "cannot bind " + DottedAddress(m_Options.bindAddress) + ":" +
                std::to_string(m_Options.port) + ": " + ErrorText(::WSAGetLastError());
        return false;
    }
    int length = sizeof local;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length);
    m_nPort = ntohs(local.sin_port);

    // The loop waits on this event and on the stop event at once; the socket turns
    // non-blocking with it, so a batch of reads ends when the socket is drained.
    m_hSocketEvent = ::WSACreateEvent();
    if (m_hSocketEvent == WSA_INVALID_EVENT ||
        ::WSAEventSelect(socket, m_hSocketEvent, FD_READ) != 0)
    {
        m_hSocketEvent = nullptr;
        error = "cannot watch the socket: " + ErrorText(::WSAGetLastError());
        return false;
    }
    // Windows has no SIGHUP: whoever wants the devices reloaded sets this event by its name.
    const std::string reloadName = ReloadEventName(static_cast<long>(::GetCurrentProcessId()));
    m_hReloadEvent = ::CreateEventA(nullptr, FALSE, FALSE, reloadName.c_str());
    if (!m_hReloadEvent)
    {
        error = "cannot make the reload event " + reloadName + ": " +
                ErrorText(static_cast<int>(::GetLastError()));
        return false;
    }

    return FinishStart(error);
}

int CSimServer::Run()
{
    const std::array<HANDLE, 3> events{g_hStopEvent, m_hSocketEvent, m_hReloadEvent};
    for (;;)
    {
        const int wait = MillisecondsToWait();
        // The stop event comes first: of several events set, the wait names the lowest.
        const DWORD ready =
            ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE,
                                     wait < 0 ? INFINITE : static_cast<DWORD>(wait));
        if (ready == WAIT_FAILED)
        {
            std::fprintf(stderr, "parvex-sim: waiting failed: %s\n",
                         ErrorText(static_cast<int>(::GetLastError())).c_str());
            return 1;
        }
        if (ready == WAIT_OBJECT_0)
        {
            ReportStop(ControlName(g_nStopControl.load()));
            ::SetEvent(g_hEndedEvent);
            return 0;
        }
        if (ready == WAIT_OBJECT_0 + 1)
        {
            // Cleared before the reads, so a datagram that comes meanwhile sets it again.
            WSANETWORKEVENTS happened;
            ::WSAEnumNetworkEvents(Native(m_hSocket), m_hSocketEvent, &happened);
            ReadRequests();
        }
        if (ready == WAIT_OBJECT_0 + 2)
            ReloadDevices(); // an auto-reset event: one request, one reload
        SendEverythingDue();
    }
}

void CSimServer::Send(const SimDatagram& datagram, std::uint32_t address, std::uint16_t port)
{
    const SOCKET socket = Native(m_hSocket);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    target.sin_addr.s_addr = htonl(address);
    const auto send = [&]
    {
        return ::sendto(socket, reinterpret_cast<const char*>(datagram.data()),
                        static_cast<int>(datagram.size()), 0,
                        reinterpret_cast<const sockaddr*>(&target), sizeof target);
    };
    // The event selection made the socket non-blocking; a full buffer is waited out, as the
    // POSIX loop's blocking send does, instead of counting as a failure.
    int sent = send();
    if (sent == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK && WaitForSendRoom(socket))
        sent = send();
    if (sent == static_cast<int>(datagram.size()))
    {
        ++m_nSent;
        return;
    }
    const int failure = sent == SOCKET_ERROR ? ::WSAGetLastError() : 0;
    ReportSendFailure(datagram.size(), address, port,
                      sent == SOCKET_ERROR ? ErrorText(failure) : "short send");
}

std::size_t CSimServer::SendMany(std::span<const SimDatagram> datagrams, std::uint32_t address,
                                 std::uint16_t port)
{
    const long long before = m_nSent;
    for (const SimDatagram& datagram : datagrams)
        Send(datagram, address, port);
    return static_cast<std::size_t>(m_nSent - before);
}
