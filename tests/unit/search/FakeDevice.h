#pragma once

#include "support/UdpPeer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Plays one or more devices on a UDP port of the isolated network: it answers each search
// request with the replies its script gives for that request's number (0 for the first), and
// notes when each request came.
class CFakeDevice
{
public:
    using Script = std::function<std::vector<std::string>(int request)>;

    // Bound to `address`:`port` with address reuse, so several fakes can share a port.
    CFakeDevice(std::uint32_t address, std::uint16_t port, Script script = {},
                std::chrono::milliseconds replyDelay = std::chrono::milliseconds(0));
    ~CFakeDevice();
    CFakeDevice(const CFakeDevice&) = delete;
    CFakeDevice& operator=(const CFakeDevice&) = delete;

    std::uint16_t Port() const { return m_Peer.Port(); }
    int Requests() const;
    std::vector<std::chrono::steady_clock::time_point> RequestTimes() const;
    bool WaitForRequests(int count, std::chrono::milliseconds timeout) const;
    // Sends `reply` to whoever sent the last request (to wake a channel that is waiting).
    bool ReplyToLastRequester(const std::string& reply);

private:
    void Run();

    CUdpPeer m_Peer;
    const Script m_Script;
    const std::chrono::milliseconds m_ReplyDelay;
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    std::vector<std::chrono::steady_clock::time_point> m_RequestTimes;
    CUdpPeer::Datagram m_LastRequest;
    std::atomic<bool> m_bStop{false};
    std::thread m_Thread;
};

// The 512-byte search request.
bool IsSearchRequest(const std::vector<std::uint8_t>& bytes);
