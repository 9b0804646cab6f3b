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
#include <future>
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
// How long the end waits for a line being written to a reader that may have stopped reading,
// so that a stop request still ends the watch within a second.
constexpr auto END_PATIENCE = 500ms;
// How long the summary waits for a line being written, so that it comes after that line.
constexpr auto SUMMARY_WAITS_FOR_A_LINE = 200ms;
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

// The rounds run on a worker of their own; the main thread waits for the end. Every line, on
// standard output or standard error, is begun under the write lock and only while the watch has
// not ended, so no line is begun after the summary. No lock is held while a line is written but
// that one: a reader that stops reading holds up only the writer, never the end.
class CWatch
{
public:
    CWatch(const CliSettings& settings, const WatchSettings& watch)
        : m_Settings(settings), m_Watch(watch), m_Tracker(watch.nMissedRounds)
    {
    }

    void RunRounds()
    {
        if (m_Watch.format == WatchFormat::Table && !WriteOut(WatchTableHeading()))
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
                m_Tracker.SetLocalNetworkTest(std::move(networkTest));
                m_Tracker.BeginRound();
                round = m_Tracker.Rounds();
            }
            if (m_bEnded)
                return;
            bool sent = false;
            for (const std::uint32_t destination : RoundDestinations(plan))
            {
                const int outcome = SearchOnce(destination, round, interval);
                if (outcome < 0)
                    return;
                sent = sent || outcome > 0;
            }
            std::vector<std::string> lines;
            bool full = false;
            {
                std::lock_guard lock(m_Lock);
                m_Tracker.EndRound(sent, m_Events);
                lines = TakeEventLines();
                full = m_Tracker.TurnedAwayThisRound();
            }
            if (!WriteOut(lines))
                return;
            if (full)
                Note("round " + std::to_string(round) + ": the device list is full (" +
                     std::to_string(MAX_LISTED_DEVICES) +
                     " devices watched); further devices are not watched");
        }
    }

    bool ReaderGone() const { return m_bReaderGone; }

    // Stops every further line and says how it ended, unless the reader has gone. A reader
    // that has stopped reading may hold the writer in the middle of its line for ever: the
    // summary then waits a moment for that line and is written all the same, and the end
    // waits at most `patience` for it, since standard error may have stopped as well.
    void End(std::chrono::milliseconds patience)
    {
        m_bEnded = true;
        auto said = std::make_shared<std::promise<void>>();
        auto done = said->get_future();
        const bool started = platform::StartDetachedThread(
            [this, said]
            {
                // After the line being written, if it ends soon; every later line sees the end
                // and is not begun. Once taken, the lock is held to the end of the process; a
                // writer held in its line by a reader that has stopped reading keeps it.
                [[maybe_unused]] const bool afterTheLine =
                    m_WriteLock.try_lock_for(SUMMARY_WAITS_FOR_A_LINE);
                if (!m_bReaderGone && !m_Settings.bQuiet)
                {
                    std::fputs(Summary().c_str(), stderr);
                    std::fflush(stderr);
                }
                said->set_value();
                for (;;)
                    std::this_thread::sleep_for(1h);
            });
        if (started)
            done.wait_for(patience);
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
            std::vector<std::string> lines;
            {
                std::lock_guard lock(m_Lock);
                m_Tracker.OnReply(m_Record, m_Events);
                lines = TakeEventLines();
            }
            if (!WriteOut(lines))
                return -1;
        }
        return m_bEnded ? -1 : 1;
    }

    std::string Summary()
    {
        std::lock_guard lock(m_Lock);
        const std::int64_t rounds = m_Tracker.Rounds();
        return std::string(PREFIX) + "watch ended after " + std::to_string(rounds) +
               (rounds == 1 ? " round: " : " rounds: ") +
               Devices(m_Tracker.Answering(), "answering") + ", " +
               Devices(m_Tracker.VanishedCount(), "vanished") + "\n";
    }

    // Under m_Lock: each event as its line.
    std::vector<std::string> TakeEventLines()
    {
        std::vector<std::string> lines;
        for (const WatchEvent& event : m_Events)
        {
            const std::string time = FormatWatchTime(std::chrono::system_clock::now());
            lines.push_back(m_Watch.format == WatchFormat::Table
                                ? FormatWatchTableLine(event, time)
                                : FormatWatchJsonLine(event, time));
        }
        m_Events.clear();
        return lines;
    }

    bool WriteOut(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            if (!WriteOut(line))
                return false;
        return true;
    }

    // One line, flushed at once, so a reader sees it as it happens; one write each, so a pipe
    // takes a line of up to its atomic size whole or not at all. False when the watch has
    // ended or the reader has gone: a failed write means that (EPIPE, or its Windows
    // counterpart).
    bool WriteOut(const std::string& line)
    {
        std::lock_guard write(m_WriteLock);
        if (m_bEnded || m_bReaderGone)
            return false;
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fflush(stdout) != 0)
            m_bReaderGone = true;
        return !m_bReaderGone;
    }

    // The command line's own words on standard error.
    void Note(const std::string& text)
    {
        std::lock_guard write(m_WriteLock);
        if (m_bEnded || m_Settings.bQuiet)
            return;
        std::fprintf(stderr, "%s%s\n", PREFIX, text.c_str());
        std::fflush(stderr);
    }

    const CliSettings m_Settings;
    const WatchSettings m_Watch;
    std::mutex m_Lock;            // the tracker and its events; never held while writing
    std::timed_mutex m_WriteLock; // every line written, and the end
    CWatchTracker m_Tracker;
    std::vector<WatchEvent> m_Events;
    Device_Description m_Record;
    std::atomic<bool> m_bEnded{false};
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
    state->End(END_PATIENCE);
    // The rounds' worker may be in a 2-second reply wait, or held by a reader that has
    // stopped reading: the process ends without waiting for it, and without running anything
    // it could still be using.
    std::_Exit(EXIT_FOUND);
}
