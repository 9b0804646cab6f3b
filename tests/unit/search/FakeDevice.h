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

// Sends `datagrams` in turn, one every `interval`, to whoever sent `device` its last search
// request, from a thread of its own, as a misbehaving device or a flood keeps a search's socket
// busy. It ends when destroyed or stopped, or by itself after `bound`, so a test never hangs.
class CDatagramStream
{
public:
    CDatagramStream(CFakeDevice& device, std::vector<std::string> datagrams,
                    std::chrono::milliseconds interval = std::chrono::milliseconds(5),
                    std::chrono::seconds bound = std::chrono::seconds(30));
    ~CDatagramStream();
    CDatagramStream(const CDatagramStream&) = delete;
    CDatagramStream& operator=(const CDatagramStream&) = delete;

    void Stop();
    // It ended by its bound: whatever waited for it saw the stream end, not go on.
    bool RanOut() const { return m_bRanOut; }
    long Sent() const { return m_nSent; }

private:
    void Run();

    CFakeDevice& m_Device;
    const std::vector<std::string> m_Datagrams;
    const std::chrono::milliseconds m_Interval;
    const std::chrono::seconds m_Bound;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRanOut{false};
    std::atomic<long> m_nSent{0};
    std::thread m_Thread;
};

// Junk of the kinds a search meets: random bytes, a reply that leaves out an element, and a
// datagram longer than the 512-byte buffer.
std::vector<std::string> JunkDatagrams();
