// The command line's search on a computer with three networks: by default it reaches every
// subnet broadcast, found by destination in the simulator's log. Runs inside
// tools/netns/parvex-isolated-subnets, which adds pvx2 10.78.0.1/24 and pvx4 10.79.0.1/24 to the
// isolated network's pvx0 10.77.0.1/24.

#include "support/SimulatorTest.h"
#include "testkit/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <ifaddrs.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// Each device hears only the broadcast of its own subnet, as one behind another network card
// would; the fourth only 255.255.255.255.
const nlohmann::json SUBNET_DEVICES = nlohmann::json::parse(R"([
  {"ipaddr": "10.77.0.20", "macaddr": "02:cc:00:00:00:77", "type": "TSQ", "desc": "first",
   "answers_to": ["10.77.0.255"]},
  {"ipaddr": "10.78.0.20", "macaddr": "02:cc:00:00:00:78", "type": "TSQ", "desc": "second",
   "answers_to": ["10.78.0.255"]},
  {"ipaddr": "10.79.0.20", "macaddr": "02:cc:00:00:00:79", "type": "TSQ", "desc": "third",
   "answers_to": ["10.79.0.255"]},
  {"ipaddr": "10.77.0.40", "macaddr": "02:cc:00:00:00:ff", "type": "Corvane", "desc": "all",
   "answers_to": ["255.255.255.255"]}
])");

bool HasAddress(const char* dotted)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next)
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
        {
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            found = std::string(text) == dotted;
        }
    ::freeifaddrs(list);
    return found;
}

class CliSubnetsTest : public SimulatorTest
{
protected:
    void SetUp() override
    {
        SimulatorTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!HasAddress("10.78.0.1") || !HasAddress("10.79.0.1"))
            FAIL() << "This test needs the networks 10.78.0.0/24 and 10.79.0.0/24 besides the "
                      "isolated one; run it as\n    tools/netns/parvex-isolated "
                      "tools/netns/parvex-isolated-subnets TEST";
    }

    // The search requests logged since `from`, by destination.
    std::map<std::string, int> Destinations(std::size_t from, std::size_t count)
    {
        std::map<std::string, int> seen;
        const auto lines = m_Sim.Log().WaitForLines(from + count, 2s);
        for (std::size_t i = from; i < lines.size(); ++i)
            if (lines[i]["kind"] == "search")
                ++seen[lines[i]["destination"].get<std::string>()];
        return seen;
    }

    std::set<std::string> Listed(const CliRun& run)
    {
        std::set<std::string> addresses;
        for (const auto& device : nlohmann::json::parse(run.out))
            addresses.insert(device["ipaddr"].get<std::string>());
        return addresses;
    }

    CTempDir m_Files;
};
} // namespace

TEST_F(CliSubnetsTest, DefaultSearchReachesEverySubnetOfTheComputer)
{
    const std::string file = m_Files.Write("devices.json", SUBNET_DEVICES.dump());
    ASSERT_TRUE(StartSimulator({"--devices", file}));

    // Three subnet broadcasts, two of every three cycles: five cycles, the all-ones twice.
    const CliRun run = RunCli(m_Files, {"search", "--format", "json"}, m_Sim.Port());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(
        Destinations(0, 5),
        (std::map<std::string, int>{
            {"255.255.255.255", 2}, {"10.77.0.255", 1}, {"10.78.0.255", 1}, {"10.79.0.255", 1}}));
    EXPECT_EQ(m_Sim.Log().Lines().size(), 5u) << "no cycle beyond the last destination";
    EXPECT_EQ(Listed(run),
              (std::set<std::string>{"10.77.0.20", "10.78.0.20", "10.79.0.20", "10.77.0.40"}));
    for (const char* destination : {"10.77.0.255", "10.78.0.255", "10.79.0.255"})
        EXPECT_NE(run.err.find(std::string(" of 5: searched ") + destination), std::string::npos)
            << run.err;
    EXPECT_NE(run.err.find("search ended after 5 cycles: 4 devices found; exit status 0"),
              std::string::npos)
        << run.err;
}

TEST_F(CliSubnetsTest, BothModesAddTheCustomAddressAndCyclesStillFixTheCount)
{
    const std::string file = m_Files.Write("devices.json", SUBNET_DEVICES.dump());
    ASSERT_TRUE(StartSimulator({"--devices", file}));

    // Both: subnet, custom, all-ones, subnet, all-ones, custom, subnet.
    CliRun run =
        RunCli(m_Files,
               {"search", "--mode", "both", "--custom", "127.0.0.1", "--format", "json", "--quiet"},
               m_Sim.Port());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Destinations(0, 7), (std::map<std::string, int>{{"255.255.255.255", 2},
                                                              {"127.0.0.1", 2},
                                                              {"10.77.0.255", 1},
                                                              {"10.78.0.255", 1},
                                                              {"10.79.0.255", 1}}));
    EXPECT_EQ(Listed(run).size(), 4u);

    // One cycle is one destination: the all-ones broadcast, heard by one device alone.
    run = RunCli(m_Files, {"search", "--cycles", "1", "--format", "json", "--quiet"}, m_Sim.Port());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Destinations(7, 1), (std::map<std::string, int>{{"255.255.255.255", 1}}));
    EXPECT_EQ(Listed(run), (std::set<std::string>{"10.77.0.40"}));
}
