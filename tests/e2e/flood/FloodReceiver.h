#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// The requester's side of a flood: a UDP socket on loopback with a large receive buffer that
// sends one search request and reads whatever comes back, counting what the kernel dropped
// because the buffer was full (SO_RXQ_OVFL), so that received + dropped is all that came.
class CFloodReceiver
{
public:
    using Visitor = std::function<void(std::span<const std::uint8_t> datagram,
                                       std::chrono::steady_clock::time_point at)>;

    CFloodReceiver();
    ~CFloodReceiver();
    CFloodReceiver(const CFloodReceiver&) = delete;
    CFloodReceiver& operator=(const CFloodReceiver&) = delete;

    bool IsOpen() const { return m_hSocket >= 0; }
    std::uint16_t Port() const { return m_nPort; }

    // The 512-byte search request to 127.0.0.1:`port`.
    bool SendSearch(std::uint16_t port);

    // Reads datagrams until none came for `quiet` or `limit` has passed, handing each to
    // `visit` as it is read. Returns the number read.
    long long Collect(const Visitor& visit, std::chrono::milliseconds quiet,
                      std::chrono::milliseconds limit);

    // Datagrams the kernel dropped at this socket so far, as last reported with a datagram.
    long long Dropped() const { return m_nDropped; }

private:
    int m_hSocket = -1;
    std::uint16_t m_nPort = 0;
    long long m_nDropped = 0;
};
