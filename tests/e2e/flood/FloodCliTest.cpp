// The command line's search under a flood from the simulator: it keeps working, ends its
// cycles, says how each went, and lists no more than the device list's cap.

#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "testkit/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// The command line's words on standard error for a cycle's ends.
const std::string READ_FAILED = "but reading the replies failed";
const std::string NOT_SENT = "could not be sent";
const std::string FULL = "the device list is full, further devices are not listed";
// The three devices of `--count 3`.
const std::set<std::string> SITE = {"192.168.1.10", "192.168.1.11", "192.168.1.12"};

struct FloodSearch
{
    std::optional<int> exitCode;
    std::vector<std::string> ipaddrs;  // first CSV column of every device row, in order
    std::vector<std::string> statuses; // standard error, one line a cycle, then the summary
    Clock::duration took{};
};

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class FloodCliTest : public SimulatorTest
{
protected:
    // parvex-cli search --format csv with `cycles` cycles against the simulator.
    FloodSearch Search(int cycles)
    {
        FloodSearch search;
        const auto started = Clock::now();
        const CliRun run =
            RunCli(m_Files, {"search", "--cycles", std::to_string(cycles), "--format", "csv"},
                   m_Sim.Port());
        search.took = Clock::now() - started;
        if (!run.exitCode)
            ADD_FAILURE() << "parvex-cli did not start or did not end: " << run.err;
        search.exitCode = run.exitCode;
        const auto rows = SplitLines(run.out);
        for (std::size_t i = 1; i < rows.size(); ++i) // the header first
            search.ipaddrs.push_back(rows[i].substr(0, rows[i].find(',')));
        search.statuses = SplitLines(run.err);
        return search;
    }

    CTempDir m_Files;
};

long long CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line)
                         { return line.find(text) != std::string::npos; });
}

long long CountSite(const std::vector<std::string>& ipaddrs)
{
    return std::count_if(ipaddrs.begin(), ipaddrs.end(),
                         [](const std::string& ip) { return SITE.count(ip) == 1; });
}

long long CountFlood(const std::vector<std::string>& ipaddrs)
{
    return std::count_if(ipaddrs.begin(), ipaddrs.end(),
                         [](const std::string& ip) { return ip.rfind("100.", 0) == 0; });
}

// Each kind of junk is passed over: the flooded cycle reads the whole flood, and no datagram
// counts as a failed read.
struct JunkKindsRow
{
    const char* name;
    const char* kinds;
};
using ::PrintTo;

class FloodCliJunk : public FloodCliTest, public ::testing::WithParamInterface<JunkKindsRow>
{
};

TEST_P(FloodCliJunk, ShortFloodOfDevicesAndJunkLeavesTheSearchWorking)
{
    ASSERT_TRUE(StartSimulator({"--count", "3", "--flood", "20000", "--flood-seconds", "1",
                                "--flood-junk", "30", "--flood-junk-kinds", GetParam().kinds}));
    const FloodSearch run = Search(3);

    ASSERT_EQ(run.exitCode, 0);
    ASSERT_GE(run.ipaddrs.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run.ipaddrs.begin(), run.ipaddrs.begin() + 3),
              (std::vector<std::string>{"192.168.1.10", "192.168.1.11", "192.168.1.12"}))
        << "the site answers first and is listed once, however many cycles";
    EXPECT_EQ(CountSite(run.ipaddrs), 3);
    // 70 % of at most 20,000 datagrams are devices; junk lists nothing.
    EXPECT_GT(CountFlood(run.ipaddrs), 0);
    EXPECT_LE(CountFlood(run.ipaddrs), 14000);
    EXPECT_EQ(run.ipaddrs.size(), static_cast<std::size_t>(3 + CountFlood(run.ipaddrs)));

    // The cycles after the flood went on as usual: a request each, answered, nothing emptied.
    const auto requests = m_Sim.Log().WaitForLines(3, 2s);
    EXPECT_EQ(requests.size(), 3u);
    EXPECT_EQ(CountContaining(run.statuses, READ_FAILED), 0);
    EXPECT_EQ(CountContaining(run.statuses, NOT_SENT), 0);
    EXPECT_EQ(CountContaining(run.statuses, FULL), 0);
    ASSERT_EQ(run.statuses.size(), 4u) << "a line a cycle and the summary";
    EXPECT_EQ(run.statuses.front().rfind("parvex-cli: cycle 1 of 3: searched 255.255.255.255;", 0),
              0u)
        << run.statuses.front();
    EXPECT_EQ(run.statuses.back().rfind("parvex-cli: search ended after 3 cycles: ", 0), 0u)
        << run.statuses.back();
    EXPECT_EQ(CountContaining({run.statuses.back()}, "exit status 0 (devices found)"), 1);
    EXPECT_LT(run.took, 20s) << "three cycles and a one-second flood";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FloodCliJunk,
                         ::testing::Values(JunkKindsRow{"random_truncated_untagged",
                                                        "random,truncated,untagged"},
                                           JunkKindsRow{"oversized", "oversized"}),
                         RowName{});

TEST_F(FloodCliTest, OneCycleUnderAJunkStreamEndsAfterItsLastReplyWhileTheStreamGoesOn)
{
    // Nothing but junk, of every kind, for a minute: the cycle ends 2 s after the site's
    // replies all the same.
    ASSERT_TRUE(
        StartSimulator({"--count", "3", "--flood", "2000", "--flood-seconds", "60", "--flood-junk",
                        "100", "--flood-junk-kinds", "random,truncated,oversized,untagged"}));
    const FloodSearch run = Search(1);
    const std::string simulator = m_Sim.WaitForFloodSummary(0ms);

    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(simulator.find("over after"), std::string::npos)
        << "the search ended only because the stream did";
    EXPECT_NE(simulator.find("flooding"), std::string::npos) << "the stream had begun";
    EXPECT_EQ(CountSite(run.ipaddrs), 3);
    EXPECT_EQ(run.ipaddrs.size(), 3u) << "junk lists nothing";
    EXPECT_EQ(CountContaining(run.statuses, READ_FAILED), 0);
    ASSERT_EQ(run.statuses.size(), 2u) << "the cycle's line and the summary";
    EXPECT_EQ(run.statuses.front().rfind("parvex-cli: cycle 1 of 1: searched 255.255.255.255;", 0),
              0u)
        << run.statuses.front();
    EXPECT_EQ(
        run.statuses.back().rfind("parvex-cli: search ended after 1 cycle: 3 devices found", 0), 0u)
        << run.statuses.back();
}

TEST_F(FloodCliTest, FloodPastTheCapListsExactlyTheCapAndSaysSo)
{
    // 150,000 new devices offered; 65,536 are listed, the site first. Offered over 6 s, so
    // that a slow reader (a sanitizer build on a busy machine) still meets the cap before the
    // kernel has dropped what it could not hold.
    ASSERT_TRUE(StartSimulator(
        {"--count", "3", "--flood", "25000", "--flood-seconds", "6", "--flood-junk", "0"}));
    const FloodSearch run = Search(2);

    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.ipaddrs.size(), 65536u);
    EXPECT_EQ(CountSite(run.ipaddrs), 3);
    EXPECT_EQ(CountFlood(run.ipaddrs), 65536 - 3);
    EXPECT_EQ(std::set<std::string>(run.ipaddrs.begin(), run.ipaddrs.end()).size(), 65536u);

    // Said once, for the flooded cycle; the next cycle merges the site as known and stops.
    ASSERT_EQ(run.statuses.size(), 3u) << "a line a cycle and the summary";
    EXPECT_EQ(CountContaining(run.statuses, FULL), 1);
    EXPECT_EQ(CountContaining({run.statuses[0]}, FULL), 1) << run.statuses[0];
    EXPECT_EQ(CountContaining({run.statuses.back()},
                              "search ended after 2 cycles: 65536 devices found; exit status 0"),
              1)
        << run.statuses.back();
    EXPECT_EQ(m_Sim.Log().WaitForLines(2, 2s).size(), 2u);
}
} // namespace
