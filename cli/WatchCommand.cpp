#include "cli/WatchCommand.h"

#include "cli/StopRequest.h"
#include "discovery/DiscoverySocket.h"
#include "platform/DetachedThread.h"
#include "platform/HostAddresses.h"
#include "search/BroadcastPlan.h"
#include "search/DeviceList.h"
#include "search/HostNetworks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using Clock = std::chrono::steady_clock;

constexpr const char* PREFIX = "parvex-cli: ";
// How often the main thread looks at the stop requests, the reader and the duration.
constexpr auto STOP_POLL = 100ms;
// A read that fails (a datagram over 512 bytes) is junk to pass over; this many in a row end
// the destination's replies, as a channel that keeps failing would never go quiet.
constexpr int FAILED_READS_IN_A_ROW = 16;

std::string Devices(std::size_t count, const char* what)
{
    return std::to_string(count) + (count == 1 ? " device " : " devices ") + what;
}

// Each destination of the mode once, in the order a search without --cycles takes them:
// 255.255.255.255 and this computer's subnet broadcasts, read afresh each round so that a
// network that comes up is searched, and the custom address.
std::vector<std::uint32_t> RoundDestinations(CBroadcastPlan& plan)
{
    plan.SubnetRotation().RefillSubnetBroadcasts();
    const std::int32_t attempts = AttemptsToReachEveryTarget(
        plan.GetBroadcastMode(), std::max(plan.SubnetRotation().GetSubnetCount(), 0));
    std::vector<std::uint32_t> destinations;
    for (std::int32_t attempt = 0; attempt < attempts; ++attempt)
    {
        const std::uint32_t address = GetSearchAddress(attempt, plan);
        if (std::find(destinations.begin(), destinations.end(), address) == destinations.end())
            destinations.push_back(address);
    }
    return destinations;
}

// The rounds run on a worker of their own; the main thread waits for the end. Both write
// under one lock, so that after the end no line follows the summary.
class CWatch
{
public:
    CWatch(const CliSettings& settings, const WatchSettings& watch)
        : m_Settings(settings), m_Watch(watch), m_Tracker(watch.nMissedRounds)
    {
    }

    void RunRounds()
    {
        if (m_Watch.format == WatchFormat::Table && !Write(WatchTableHeading()))
            return;
        // The broadcast settings and the subnet rotation the destinations come from.
        CBroadcastPlan plan = m_Settings.plan;
        const auto interval = std::chrono::seconds(m_Watch.nIntervalSeconds);
        auto next = Clock::now();
        for (;;)
        {
            std::this_thread::sleep_until(next);
            next = std::max(next + interval, Clock::now());
            std::int64_t round;
            // This computer's networks as the search judges them, read afresh each round.
            CWatchTracker::NetworkTest networkTest =
                [networks = CHostNetworks(platform::GetHostAddresses())](
                    const Device_Description& device) { return networks.Contains(device); };
            {
                std::lock_guard lock(m_Lock);
                if (m_bEnded)
                    return;
                m_Tracker.SetLocalNetworkTest(std::move(networkTest));
                m_Tracker.BeginRound();
                round = m_Tracker.Rounds();
            }
            bool sent = false;
            for (const std::uint32_t destination : RoundDestinations(plan))
            {
                const int outcome = SearchOnce(destination, round, interval);
                if (outcome < 0)
                    return;
                sent = sent || outcome > 0;
            }
            std::lock_guard lock(m_Lock);
            if (m_bEnded)
                return;
            m_Tracker.EndRound(sent, m_Events);
            if (!WriteEvents())
                return;
            if (m_Tracker.TurnedAwayThisRound())
                Note("round " + std::to_string(round) + ": the device list is full (" +
                     std::to_string(MAX_LISTED_DEVICES) +
                     " devices watched); further devices are not watched");
        }
    }

    bool ReaderGone() const { return m_bReaderGone; }

    // Stops every further line and says how it ended, unless the reader has gone.
    void End()
    {
        m_Lock.lock(); // held to the end of the process: no line comes after the summary
        m_bEnded = true;
        std::fflush(stdout);
        if (!m_bReaderGone && !m_Settings.bQuiet)
            std::fprintf(stderr, "%swatch ended after %lld %s: %s, %s\n", PREFIX,
                         static_cast<long long>(m_Tracker.Rounds()),
                         m_Tracker.Rounds() == 1 ? "round" : "rounds",
                         Devices(m_Tracker.Answering(), "answering").c_str(),
                         Devices(m_Tracker.VanishedCount(), "vanished").c_str());
        std::fflush(stderr);
    }

private:
    // One request and its replies: 1 sent, 0 not sent, -1 the watch has ended. Not the search
    // loop: that one ends a cycle and pauses 5 s at a datagram it cannot read, which would
    // leave the round's later replies unread, and their devices counted as missing.
    int SearchOnce(std::uint32_t destination, std::int64_t round, std::chrono::seconds interval)
    {
        CDiscoverySocket channel(m_Settings.nPort);
        if (!channel.SendSearch(destination))
        {
            std::lock_guard lock(m_Lock);
            Note("round " + std::to_string(round) + ": the search request to " +
                 FormatAddress(destination) + " could not be sent; the next round tries again");
            return m_bEnded ? -1 : 0;
        }
        // Until the replies go quiet, as in a search, but a flood cannot hold the round longer
        // than an interval.
        const auto until = Clock::now() + std::max<Clock::duration>(interval, 2s);
        int failedReads = 0;
        while (Clock::now() < until)
        {
            const int received = channel.Receive(m_Record);
            if (received == 0)
                break;
            if (received < 0)
            {
                if (channel.IsClosed() || ++failedReads >= FAILED_READS_IN_A_ROW)
                    break;
                continue;
            }
            failedReads = 0;
            std::lock_guard lock(m_Lock);
            if (m_bEnded)
                return -1;
            m_Tracker.OnReply(m_Record, m_Events);
            if (!WriteEvents())
                return -1;
        }
        return 1;
    }

    // Under m_Lock: each event as its line, flushed, so a reader sees it at once.
    bool WriteEvents()
    {
        std::string lines;
        for (const WatchEvent& event : m_Events)
        {
            const std::string time = FormatWatchTime(std::chrono::system_clock::now());
            lines += m_Watch.format == WatchFormat::Table ? FormatWatchTableLine(event, time)
                                                          : FormatWatchJsonLine(event, time);
        }
        m_Events.clear();
        return lines.empty() || WriteLocked(lines);
    }

    bool Write(const std::string& text)
    {
        std::lock_guard lock(m_Lock);
        return WriteLocked(text);
    }

    // A failed write means the reader has gone (EPIPE, or its Windows counterpart).
    bool WriteLocked(const std::string& text)
    {
        if (m_bEnded || m_bReaderGone)
            return false;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::fflush(stdout) != 0)
            m_bReaderGone = true;
        return !m_bReaderGone;
    }

    // Under m_Lock: the command line's own words on standard error.
    void Note(const std::string& text) const
    {
        if (m_bEnded || m_Settings.bQuiet)
            return;
        std::fprintf(stderr, "%s%s\n", PREFIX, text.c_str());
        std::fflush(stderr);
    }

    const CliSettings m_Settings;
    const WatchSettings m_Watch;
    std::mutex m_Lock;
    CWatchTracker m_Tracker;
    std::vector<WatchEvent> m_Events;
    Device_Description m_Record;
    bool m_bEnded = false;
    std::atomic<bool> m_bReaderGone{false};
};
} // namespace

int RunWatch(const CliSettings& settings, const WatchSettings& watch)
{
    if (!TakeStopRequests())
    {
        std::fprintf(stderr, "%scannot take the stop requests\n", PREFIX);
        return EXIT_NOT_FOUND;
    }
    const auto state = std::make_shared<CWatch>(settings, watch);
    if (!platform::StartDetachedThread([state] { state->RunRounds(); }))
    {
        std::fprintf(stderr, "%scannot start the watch's thread\n", PREFIX);
        return EXIT_NOT_FOUND;
    }
    const auto end = watch.durationSeconds
                         ? Clock::now() + std::chrono::seconds(*watch.durationSeconds)
                         : Clock::time_point::max();
    while (!state->ReaderGone() && Clock::now() < end)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (WaitForStopRequest(std::clamp<std::chrono::milliseconds>(left, 0ms, STOP_POLL)))
            break;
    }
    state->End();
    // The rounds' worker may be in a 2-second reply wait: the process ends without waiting
    // for it, and without running anything it could still be using.
    std::_Exit(EXIT_FOUND);
}
