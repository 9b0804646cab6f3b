#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "platform/SocketLibrary.h"
#include "tools/sim/SimDevice.h"
#include "tools/sim/SimLog.h"
#include "tools/sim/SimReplies.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CSimFlood;

struct SimServerOptions
{
    std::uint32_t bindAddress = 0;       // 0.0.0.0 hears the all-ones and the subnet broadcasts
    std::uint16_t port = DISCOVERY_PORT; // 0 lets the system choose; the ready file names it
    int replyDelayMs = 0;                // before the first datagram of each answer
    int replyGapMs = 0;                  // between the datagrams of one answer
    std::string readyFile;               // written once the socket is bound
};

// All simulated devices behind one UDP socket. It sends nothing but answers to the requests
// it receives, to each request's source address and port.
class CSimServer
{
public:
    CSimServer(std::vector<SimDevice> devices, SimServerOptions options, CSimLog& log);
    ~CSimServer();
    CSimServer(const CSimServer&) = delete;
    CSimServer& operator=(const CSimServer&) = delete;

    // SIGTERM and SIGINT are taken as stop requests, and SIGHUP as a reload request, only
    // when they are blocked before any of them can arrive; main does that first of all. On
    // Windows the stop requests are Ctrl+C, Ctrl+Break and the console's closing, and this
    // installs their handler.
    static bool BlockStopSignals();

    // Reads the devices afresh, as at the start; false, with `error` set, keeps the old ones.
    using DeviceLoader = std::function<bool(std::vector<SimDevice>&, std::string&)>;
    // Without one, a reload request is answered on standard error and changes nothing. On
    // POSIX the request is SIGHUP; on Windows the setting of the event named by
    // ReloadEventName(the process id).
    void SetDeviceLoader(DeviceLoader loader) { m_Loader = std::move(loader); }

    // Binds the socket, then writes the ready file and announces itself on standard error.
    bool Start(std::string& error);
    std::uint16_t Port() const { return m_nPort; }
    // A flood that search requests start besides the devices' answers; it must outlive Run.
    void SetFlood(CSimFlood* flood) { m_pFlood = flood; }

    // Answers requests until a stop request. Returns the process's exit code.
    int Run();

private:
    using Clock = std::chrono::steady_clock;

    struct PendingAnswer
    {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        bool search = false;                // the search replies of every device, in order
        std::vector<SimDatagram> datagrams; // otherwise these
        std::size_t next = 0;
        Clock::time_point due;
    };

    bool WriteReadyFile(std::string& error) const;
    // Shared by both systems' loops: the ready file and the announcement once bound; how long
    // the loop may wait; one request read; a send that failed; the summary at the stop.
    bool FinishStart(std::string& error);
    int MillisecondsToWait() const;
    void OnRequest(std::span<const std::uint8_t> datagram, std::uint32_t sourceAddress,
                   std::uint16_t sourcePort, std::uint32_t destination);
    void ReportSendFailure(std::size_t bytes, std::uint32_t address, std::uint16_t port,
                           const std::string& why);
    void ReportStop(const std::string& by) const;
    // The devices of the loader take the place of the old ones; answers already under way
    // finish with the replies they began with.
    void ReloadDevices();
    void ReadRequests();
    void Answer(std::uint32_t sourceAddress, std::uint16_t sourcePort, std::uint32_t destination,
                std::span<const std::uint8_t> datagram, const SimRequest& request);
    // Sends what is due, at most a bounded batch so that requests are still read in a burst.
    void SendDue();
    // The answers that are due, then the flood's datagrams that are due.
    void SendEverythingDue();
    int MillisecondsToNextSend() const;
    void Send(const SimDatagram& datagram, std::uint32_t address, std::uint16_t port);
    // Sends them in order, in as few system calls as the system allows; returns how many went.
    std::size_t SendMany(std::span<const SimDatagram> datagrams, std::uint32_t address,
                         std::uint16_t port);

    std::vector<SimDevice> m_Devices;
    std::vector<SimDatagram> m_SearchReplies; // devices do not change, so neither do these
    SimServerOptions m_Options;
    CSimLog& m_Log;
    CSimFlood* m_pFlood = nullptr;
    DeviceLoader m_Loader;
    std::deque<PendingAnswer> m_Pending;
    std::vector<std::uint8_t> m_ReceiveBuffer;
    platform::CSocketLibrary m_SocketLibrary; // kept until the socket is closed
#ifdef _WIN32
    std::uintptr_t m_hSocket = ~std::uintptr_t{0}; // INVALID_SOCKET
    void* m_hSocketEvent = nullptr;                // set while the socket has datagrams
    void* m_hReloadEvent = nullptr;                // set by whoever asks for a reload
#else
    int m_hSocket = -1;
    int m_hSignals = -1;
#endif
    std::uint16_t m_nPort = 0;
    long long m_nReceived = 0;
    long long m_nSearches = 0; // search requests received, for the devices' search bounds
    long long m_nSent = 0;
    long long m_nSendFailures = 0;
    long long m_nDropped = 0;
};

// The name of the event that asks the simulator with this process id to reload its devices on
// Windows, e.g. "parvex-sim-reload-1234".
std::string ReloadEventName(long processId);
