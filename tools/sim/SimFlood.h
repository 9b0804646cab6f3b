#pragma once

#include "tools/sim/SimReplies.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Kinds of junk a flood mixes among its device replies, one bit each.
constexpr std::uint8_t FLOOD_JUNK_RANDOM = 1U << 0;    // 1 to 512 random bytes
constexpr std::uint8_t FLOOD_JUNK_TRUNCATED = 1U << 1; // a reply cut short, no zero byte
constexpr std::uint8_t FLOOD_JUNK_OVERSIZED = 1U << 2; // a whole reply padded to 600 bytes
constexpr std::uint8_t FLOOD_JUNK_UNTAGGED = 1U << 3;  // a reply that leaves out one element
constexpr std::uint8_t FLOOD_JUNK_ALL = 0x0F;

// Bounds of the command line, so that a flood always ends and its devices stay distinct.
constexpr int MAX_FLOOD_RATE = 1000000;
constexpr int MAX_FLOOD_SECONDS = 60;
constexpr int MAX_FLOOD_TIMES = 100;
constexpr int FLOOD_OVERSIZE_BYTES = 600;

struct SimFloodOptions
{
    int rate = 0;         // datagrams a second; 0: no flood
    int seconds = 10;     // length of each flood
    int junkPercent = 30; // share of junk among the datagrams
    std::uint8_t junkKinds = FLOOD_JUNK_ALL;
    int times = 1; // search requests that start a flood
};

// "random,truncated,oversized,untagged", any non-empty subset in any order, into `kinds`.
// False, with `error` set, for an unknown or missing name.
bool ParseFloodJunkKinds(std::string_view list, std::uint8_t& kinds, std::string& error);

// What one flood datagram is.
enum class FloodDatagramKind
{
    Device,
    Random,
    Truncated,
    Oversized,
    Untagged,
};

// A load test for the search: on a search request the simulator answers as usual and also
// floods the requester with made-up devices, each with an address and a MAC text of its own
// (from 100.64.0.0 and 02:fd:..., far from the simulated site), mixed with junk. The pace is
// kept against a steady clock in batches, and each flood ends on time whatever it managed to
// send, so a flood is bounded in count and in time. One flood runs at a time; a search request
// that comes while it runs turns it to that requester, as a new search socket would be hit.
class CSimFlood
{
public:
    using Clock = std::chrono::steady_clock;
    // Sends the datagrams in order; returns how many of them went out.
    using Sender = std::function<std::size_t(std::span<const SimDatagram> datagrams,
                                             std::uint32_t address, std::uint16_t port)>;

    explicit CSimFlood(SimFloodOptions options);

    bool Enabled() const { return m_Options.rate > 0; }

    void OnSearch(std::uint32_t address, std::uint16_t port, Clock::time_point now);
    // Sends what is due by `now`, at most one batch, so that the caller still reads requests
    // and stop signals between batches. Ends the flood once its time is over.
    void SendDue(Clock::time_point now, const Sender& send);
    // -1 while no flood runs; otherwise the milliseconds until the next datagram is due.
    int MillisecondsToNextSend(Clock::time_point now) const;

private:
    // Datagram number `index` (from 0, counted over all floods) into m_Datagram. Every
    // datagram that carries device values takes the next device number. Deterministic.
    FloodDatagramKind Build(std::uint64_t index);
    void Finish(Clock::time_point now);
    std::uint64_t DueBy(Clock::time_point now) const;
    std::uint32_t NextRandom();
    void BuildReply(std::uint64_t device, int leftOut);

    SimFloodOptions m_Options;
    int m_nFloodsLeft;
    bool m_bRunning = false;
    std::uint32_t m_dwAddress = 0;
    std::uint16_t m_nPort = 0;
    Clock::time_point m_Start;
    Clock::time_point m_End;
    std::uint64_t m_nTotal = 0;  // what the full pace gives over the flood
    std::uint64_t m_nSent = 0;   // datagrams of this flood handed to the sender
    std::uint64_t m_nFailed = 0; // of those, sends that failed
    std::uint64_t m_nKinds[5] = {0, 0, 0, 0, 0};
    std::uint64_t m_nNextIndex = 0;
    std::uint64_t m_nNextDevice = 0;
    std::uint64_t m_nUntagged = 0; // turns the element left out round all eight
    std::uint64_t m_nRandomState = 0x9E3779B97F4A7C15ULL;
    SimDatagram m_Datagram;           // reused, so a flood allocates nothing per datagram
    std::vector<SimDatagram> m_Batch; // handed to the sender in one call; reused likewise
    std::array<FloodDatagramKind, 4> m_JunkKinds{}; // the kinds asked for, in turn order
    std::size_t m_nJunkKinds = 0;
};

// Of two poll waits in milliseconds, where -1 means none, the sooner.
int SoonerWait(int first, int second);
