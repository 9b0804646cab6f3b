// The simulator's flood as the requester sees it on the wire.

#include "discovery/ReplyParser.h"
#include "e2e/flood/FloodReceiver.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <set>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr std::size_t OVERSIZE_BYTES = 600;
constexpr std::uint32_t FLOOD_NETWORK = 0x64400000; // 100.64.0.0/10
constexpr std::uint32_t FLOOD_MASK = 0xFFC00000;

// The values index CFloodTally::kinds, and SEEN_KINDS gives its size, so it has to stay last.
enum Seen
{
    SEEN_DEVICE,
    SEEN_RANDOM,
    SEEN_TRUNCATED,
    SEEN_OVERSIZED,
    SEEN_UNTAGGED,
    SEEN_KINDS
};

// What a flood datagram is, judged by its bytes: a whole reply ended by its zero byte; 600
// bytes; a reply text with its zero byte that lacks an element; a reply text cut short (no
// zero byte); anything else is random bytes.
Seen Classify(std::span<const std::uint8_t> datagram, Device_Description& record)
{
    // Length decides before content, so 600 bytes count as oversized whatever they hold.
    if (datagram.size() == OVERSIZE_BYTES)
        return SEEN_OVERSIZED;
    // Without a zero byte the text is the whole datagram; with one it stops just before it.
    const auto zero = std::find(datagram.begin(), datagram.end(), std::uint8_t{0});
    const std::string_view text(reinterpret_cast<const char*>(datagram.data()),
                                static_cast<std::size_t>(zero - datagram.begin()));
    // True only if the first zero is also the last byte; anything after it makes this false.
    const bool endsWithItsZero = zero != datagram.end() && zero + 1 == datagram.end();
    // Fills `record` as it parses; the tally uses the record only when the answer is SEEN_DEVICE.
    const bool whole = ParseReply(text, record);
    if (whole && endsWithItsZero)
        return SEEN_DEVICE;
    if (!whole && endsWithItsZero && text.starts_with('<') && text.ends_with('>'))
        return SEEN_UNTAGGED;
    if (!whole && zero == datagram.end() && text.starts_with('<'))
        return SEEN_TRUNCATED;
    // A text that parses but does not end with its zero byte lands here too.
    return SEEN_RANDOM;
}

// The simulator's standard error once its flood summary is there (or after `timeout`).
// Everything a receiver got from one flood, sorted by kind.
struct CFloodTally
{
    std::array<long long, SEEN_KINDS> kinds{};
    std::vector<Device_Description> devices; // whole replies, in order of arrival
    // Sets drop repeats, so a set as large as `devices` shows that no two devices shared an
    // address; `macs` does the same for the MAC texts.
    std::set<std::uint32_t> addresses;
    std::set<std::string> macs;
    // The zero time point stands for "nothing received yet" and is replaced by the first
    // datagram's time.
    Clock::time_point first{};
    Clock::time_point last{};
    long long total = 0;

    // The visitor holds a pointer to this tally, so the tally must stay in place while it is in
    // use. Handing the same tally to several Collect calls adds their datagrams up.
    CFloodReceiver::Visitor Visitor()
    {
        return [this](std::span<const std::uint8_t> datagram, Clock::time_point at)
        {
            Device_Description record;
            const Seen seen = Classify(datagram, record);
            ++kinds[seen];
            ++total;
            if (first == Clock::time_point{})
                first = at;
            last = at;
            if (seen == SEEN_DEVICE)
            {
                // Both keys are taken before the record is moved into `devices`, which may leave
                // its strings empty.
                addresses.insert(record.ipaddr);
                macs.insert(record.macaddr);
                devices.push_back(std::move(record));
            }
        };
    }

    static bool FromTheFlood(const Device_Description& device)
    {
        return (device.ipaddr & FLOOD_MASK) == FLOOD_NETWORK;
    }

    // Leaves out the simulator's site devices, whose replies are also in `devices`.
    long long FloodDevices() const
    {
        return std::count_if(devices.begin(), devices.end(), FromTheFlood);
    }

    std::set<std::uint32_t> FloodAddresses() const
    {
        std::set<std::uint32_t> flood;
        for (const auto& device : devices)
            if (FromTheFlood(device))
                flood.insert(device.ipaddr);
        return flood;
    }
};

class FloodSimTest : public SimulatorTest
{
protected:
    std::string Stderr() const { return ReadTextFile(m_Sim.Directory().File("stderr.txt")); }
};

// Checks the simulator's own summary against what arrived. Figures from a loaded machine vary, so
// the expectations are worked out from the number actually sent, with the kernel's drops as
// tolerance.
TEST_F(FloodSimTest, PacedUniqueDevicesMixedWithEachKindOfJunkEndingOnTime)
{
    ASSERT_TRUE(StartSimulator(
        {"--count", "2", "--flood", "20000", "--flood-seconds", "1", "--flood-junk", "30"}));
    CFloodReceiver receiver;
    ASSERT_TRUE(receiver.IsOpen());
    ASSERT_TRUE(receiver.SendSearch(m_Sim.Port()));

    CFloodTally tally;
    // Ends 700 ms after the last datagram, well past the one-second flood; the 10 s only bounds a
    // stream that does not stop.
    receiver.Collect(tally.Visitor(), 700ms, 10s);
    const std::string summary = m_Sim.WaitForFloodSummary(3s);
    const long long sent = FloodFigure(summary, "datagrams sent");
    ASSERT_GE(sent, 0) << summary;
    EXPECT_EQ(FloodFigure(summary, "failed"), 0);
    EXPECT_EQ(FloodFigure(summary, "at full pace"), 20000);
    EXPECT_LE(sent, 20000) << "no more than the pace allows";
    EXPECT_GE(sent, 10000) << "the pace was kept, give or take a loaded machine";

    // Every datagram is accounted for: read, or dropped at our full buffer.
    const long long dropped = receiver.Dropped();
    // The 2 are the replies of the two site devices, which are not part of the flood's sent
    // figure.
    EXPECT_EQ(tally.total + dropped, sent + 2);
    ASSERT_GE(tally.devices.size(), 2u);
    EXPECT_EQ(tally.devices[0].ipaddr, 0xC0A8010Au) << "the site answers before the flood";
    EXPECT_EQ(tally.devices[1].ipaddr, 0xC0A8010Bu);

    // Exactly 30 % junk, the four kinds in turn; a drop could hide any one datagram.
    const long long junk = sent * 30 / 100;
    // Drops may all fall on one kind, hence the full drop count; the 2 covers the rounding of the
    // divisions. With 20,000 sent, 6,000 are junk, 1,500 of each kind, and 14,000 are devices; 5
    // drops would allow a difference of 7.
    const long long slack = dropped + 2;
    EXPECT_NEAR(tally.FloodDevices(), sent - junk, slack);
    for (const Seen kind : {SEEN_RANDOM, SEEN_TRUNCATED, SEEN_OVERSIZED, SEEN_UNTAGGED})
        EXPECT_NEAR(tally.kinds[kind], junk / 4, slack) << "kind " << kind;
    // Both sides include the site devices, so the sizes compare directly.
    EXPECT_EQ(tally.addresses.size(), tally.devices.size()) << "each device has its own address";
    EXPECT_EQ(tally.macs.size(), tally.devices.size()) << "and its own MAC text";

    // Spread over the second, not sent as one burst.
    const auto spread = tally.last - tally.first;
    // A burst would arrive almost at once; a paced second may lose a little at its edges, so 800
    // ms is enough.
    EXPECT_GE(spread, 800ms);
    EXPECT_LT(spread, 3s);
    EXPECT_EQ(m_Sim.Log().Lines().size(), 1u) << "the one search request, logged as usual";
}

// Three sockets stand for three requesters: the first starts the flood, the second takes it over
// midway, and the third asks when no flood is left.
TEST_F(FloodSimTest, ARequestDuringTheFloodTurnsItAndFloodTimesBoundsTheFloods)
{
    ASSERT_TRUE(StartSimulator({"--count", "1", "--flood", "5000", "--flood-seconds", "2",
                                "--flood-junk", "0", "--flood-times", "1"}));
    CFloodReceiver first, second, third;
    ASSERT_TRUE(first.IsOpen() && second.IsOpen() && third.IsOpen());
    CFloodTally firstTally, secondTally, thirdTally;

    ASSERT_TRUE(first.SendSearch(m_Sim.Port()));
    // Here the limit is shorter than the quiet time on purpose: reading stops after about 500 ms
    // of a steady stream, leaving most of the two seconds for the second requester.
    first.Collect(firstTally.Visitor(), 1000ms, 500ms);
    ASSERT_TRUE(second.SendSearch(m_Sim.Port()));
    second.Collect(secondTally.Visitor(), 700ms, 10s);
    // Goes into the same tally as before; without this, datagrams queued at the first socket would
    // be missing from the sum below.
    first.Collect(firstTally.Visitor(), 300ms, 3s); // what was under way at the turn
    const std::string summary = m_Sim.WaitForFloodSummary(3s);
    const long long sent = FloodFigure(summary, "datagrams sent");
    ASSERT_GT(sent, 0) << summary;
    EXPECT_NE(summary.find("flood turned to 127.0.0.1:" + std::to_string(second.Port())),
              std::string::npos)
        << summary;

    EXPECT_GT(firstTally.FloodDevices(), 0);
    EXPECT_GT(secondTally.FloodDevices(), 0);
    EXPECT_EQ(firstTally.FloodDevices() + secondTally.FloodDevices() + first.Dropped() +
                  second.Dropped(),
              sent)
        << "one flood, split between the two requesters";
    ASSERT_FALSE(secondTally.devices.empty());
    EXPECT_EQ(secondTally.devices[0].ipaddr, 0xC0A8010Au) << "the device answered as usual";
    std::set<std::uint32_t> addresses = firstTally.FloodAddresses();
    const auto secondAddresses = secondTally.FloodAddresses();
    addresses.insert(secondAddresses.begin(), secondAddresses.end());
    // The merged set is as large as the two counts together only if no address went to both
    // requesters, which a restart of the numbering at the turn would cause.
    EXPECT_EQ(static_cast<long long>(addresses.size()),
              firstTally.FloodDevices() + secondTally.FloodDevices())
        << "the devices go on counting after the turn";

    // The one flood allowed is over: a later request gets the device's answer alone.
    ASSERT_TRUE(third.SendSearch(m_Sim.Port()));
    third.Collect(thirdTally.Visitor(), 700ms, 5s);
    // The total counts junk as well, so 1 rules out any flood datagram, not just flood devices.
    EXPECT_EQ(thirdTally.total, 1);
    EXPECT_EQ(thirdTally.FloodDevices(), 0);
    // One line for each request, including the one that turned the flood.
    EXPECT_EQ(m_Sim.Log().Lines().size(), 3u);
}

TEST_F(FloodSimTest, StopSignalEndsALongFloodAtOnce)
{
    ASSERT_TRUE(StartSimulator({"--count", "1", "--flood", "20000", "--flood-seconds", "60"}));
    CFloodReceiver receiver;
    ASSERT_TRUE(receiver.SendSearch(m_Sim.Port()));
    CFloodTally tally;
    // Stops reading after about 300 ms, while nearly the whole minute of flood is still to come.
    receiver.Collect(tally.Visitor(), 1000ms, 300ms);
    ASSERT_GT(tally.FloodDevices(), 0) << "the flood is under way";

    const auto signalled = Clock::now();
    ASSERT_TRUE(m_Sim.Process().Signal(SIGTERM));
    // Zero means that the simulator handled the signal and exited by itself; a child killed by
    // SIGTERM would give -SIGTERM.
    EXPECT_EQ(m_Sim.Process().Wait(5s), 0);
    EXPECT_LT(Clock::now() - signalled, 2s) << "not at the end of the 60 s flood";
    EXPECT_NE(Stderr().find("stopped by signal"), std::string::npos) << Stderr();
}

using ::PrintTo;

// One refused command line; `complaint` is a piece of text that the output must contain.
struct UsageRow
{
    const char* name;
    std::vector<std::string> arguments;
    const char* complaint;
};

// Not based on SimulatorTest, because here the program has to refuse its arguments; the test
// starts the process itself and waits for its exit.
class FloodUsageTest : public IsolatedNetworkTest, public ::testing::WithParamInterface<UsageRow>
{
};

TEST_P(FloodUsageTest, RefusedWithExitCodeTwo)
{
    const UsageRow& row = GetParam();
    CTempDir directory;
    std::vector<std::string> argv{CSimulator::ProgramPath(), "--port", "0"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    ProcessOptions options;
    options.stderrPath = directory.File("stderr.txt");
    options.stdoutPath = directory.File("stdout.txt");
    CProcess sim;
    ASSERT_TRUE(sim.Start(argv, options)) << sim.Error();
    EXPECT_EQ(sim.Wait(5s), 2);
    // The two outputs are joined, so the complaint may be on either.
    const std::string said = ReadTextFile(options.stderrPath) + ReadTextFile(options.stdoutPath);
    EXPECT_NE(said.find(row.complaint), std::string::npos) << said;
}

// The numeric rows sit just outside the accepted ranges, for example 61 seconds where 60 is used
// above. The trailing comma in "random," yields an empty last kind, which must be refused like an
// unknown one.
INSTANTIATE_TEST_SUITE_P(
    Rows, FloodUsageTest,
    ::testing::Values(
        UsageRow{"NegativeRate", {"--flood", "-1"}, "--flood"},
        UsageRow{"RateOverAMillion", {"--flood", "1000001"}, "--flood"},
        UsageRow{"ZeroSeconds", {"--flood", "10", "--flood-seconds", "0"}, "--flood-seconds"},
        UsageRow{"OverAMinute", {"--flood", "10", "--flood-seconds", "61"}, "--flood-seconds"},
        UsageRow{"JunkOverAHundred", {"--flood", "10", "--flood-junk", "101"}, "--flood-junk"},
        UsageRow{"UnknownJunkKind",
                 {"--flood", "10", "--flood-junk-kinds", "random,bogus"},
                 "unknown junk kind 'bogus'"},
        UsageRow{"EmptyJunkKind",
                 {"--flood", "10", "--flood-junk-kinds", "random,"},
                 "unknown junk kind ''"},
        UsageRow{"ZeroTimes", {"--flood", "10", "--flood-times", "0"}, "--flood-times"}),
    RowName{});
} // namespace
