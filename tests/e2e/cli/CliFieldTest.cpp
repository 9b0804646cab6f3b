// The command line at the sites of the field trouble: every device listed with its conflicts
// and its network, exit status 0, one line per conflict; and, when nothing is found, the
// reasons it can tell on networks with only loopback or without a route.

#include "support/FieldSites.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "testkit/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
using ::PrintTo;

// Splits at line feeds and leaves them out. Text after the last line feed is dropped: "a\nb\nc"
// gives a and b.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// One test for each field site; m_Files holds the device file given to the simulator and is also
// handed to RunCli.
class CliFieldSite : public SimulatorTest, public ::testing::WithParamInterface<FieldSite>
{
protected:
    CTempDir m_Files;
};

TEST_P(CliFieldSite, ListsEveryDeviceMarkedAndSettles)
{
    const FieldSite& site = GetParam();
    ASSERT_TRUE(StartSimulator({"--devices", m_Files.Write("devices.json", site.devices)}));
    // Two cycles more than the site needs, to see that the list has settled: a site with 3 cycles
    // is run for 5, and cycles 4 and 5 must report no conflict.
    const int cycles = site.cycles + 2;
    const CliRun run = RunCli(
        m_Files, {"search", "--cycles", std::to_string(cycles), "--format", "json"}, m_Sim.Port());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto listed = nlohmann::json::parse(run.out);
    // A different count ends the test here, because the loop uses one index for both lists. The
    // order of the devices therefore counts as well.
    ASSERT_EQ(listed.size(), site.listed.size()) << run.out;
    std::size_t conflicts = 0;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        // Names the expected line in every failure reported from this pass.
        SCOPED_TRACE(site.listed[i].line);
        const SiteListing& expected = site.listed[i];
        EXPECT_EQ(listed[i]["ipaddr"], expected.ipaddr);
        EXPECT_EQ(listed[i]["macaddr"], expected.macaddr);
        // The newest reply's values: the line begins with its type and description.
        EXPECT_TRUE(expected.line.starts_with(listed[i]["type"].get<std::string>() + ":  " +
                                              listed[i]["desc"].get<std::string>()))
            << listed[i];
        EXPECT_EQ(listed[i]["netmask"], expected.netmask);
        // It starts as an empty array and not as a plain json value, which would be null and
        // differ from the [] of a device without conflicts.
        auto partners = nlohmann::json::array();
        for (const auto& [ipaddr, macaddr] : expected.conflictsWith)
            partners.push_back({{"ipaddr", ipaddr}, {"macaddr", macaddr}});
        EXPECT_EQ(listed[i]["conflicts_with"], partners);
        EXPECT_EQ(listed[i]["on_local_network"], expected.onLocalNetwork);
        // A conflict is counted at both of its devices, so this sum is twice the number of
        // conflicts.
        conflicts += expected.conflictsWith.size();
    }

    // Once listed, the list holds: the cycles after say nothing of a conflict, and count the
    // same devices. Each listed conflict is named once.
    const auto err = Lines(run.err);
    std::size_t named = 0;
    for (const std::string& line : err)
    {
        // A conflict is worded in one of two ways; a line adds one whichever of them it holds.
        named += line.find(" is used by ") != std::string::npos ||
                 line.find(" answers from ") != std::string::npos;
        // The " of" after the number keeps cycle 1 from matching the line of cycle 10.
        for (int cycle = site.cycles + 1; cycle <= cycles; ++cycle)
            if (line.starts_with("parvex-cli: cycle " + std::to_string(cycle) + " of"))
            {
                EXPECT_EQ(line.find("disagreed"), std::string::npos) << line;
                EXPECT_TRUE(line.ends_with("; " + std::to_string(site.listed.size()) +
                                           (site.listed.size() == 1 ? " device" : " devices") +
                                           " found so far"))
                    << line;
            }
    }
    // Two devices in conflict give a sum of 2 and one line; three that all conflict with each
    // other give 6 and three lines.
    EXPECT_EQ(named, conflicts / 2) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Sites, CliFieldSite, ::testing::ValuesIn(FieldSites()), RowName{});

// One network and command line with the reasons expected there. Every row searches for a single
// cycle, so exactly one line comes before the reasons.
struct NoDeviceRow
{
    const char* name;
    std::vector<std::string> launcher; // the network the command line runs in
    std::vector<std::string> arguments;
    std::vector<std::string> reasons; // the lines between the cycle's and the summary
};

class CliNoDevice : public SimulatorTest, public ::testing::WithParamInterface<NoDeviceRow>
{
protected:
    CTempDir m_Files;
};

TEST_P(CliNoDevice, SaysTheLikeliestReasons)
{
    const NoDeviceRow& row = GetParam();
    // The simulator runs but plays no device, so a request that does reach it stays unanswered.
    ASSERT_TRUE(StartSimulator({"--count", "0"}));
    const CliRun run =
        RunCli(m_Files, row.arguments, m_Sim.Port(), std::chrono::seconds(60), row.launcher);
    ASSERT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "[]\n");
    auto err = Lines(run.err);
    // With fewer than two lines the range below, which leaves out the first and the last, would be
    // invalid.
    ASSERT_GE(err.size(), 2u) << run.err;
    // The whole list is compared, so a missing, extra or reordered reason fails.
    EXPECT_EQ(std::vector<std::string>(err.begin() + 1, err.end() - 1), row.reasons) << run.err;
}

// The word after this script picks the network left to the command line: only loopback, or one
// without a route to the custom address.
const std::string NARROW = PARVEX_SOURCE_DIR "/tools/netns/parvex-isolated-narrow";

// The rows go from nothing usable to a request that does go out. Without a network two reasons are
// due, the missing network and then the failed send; an unreachable custom address gives one that
// names it; and only a request that was sent may lead to the advice about firewalls and other
// networks.
INSTANTIATE_TEST_SUITE_P(
    Networks, CliNoDevice,
    ::testing::Values(
        NoDeviceRow{"OnlyLoopback",
                    {NARROW, "loopback"},
                    {"search", "--cycles", "1", "--format", "json"},
                    {"parvex-cli: this computer has no IPv4 network but loopback: connect it to "
                     "the devices' network, or give its network card an IPv4 address",
                     "parvex-cli: no search request could be sent (Network is unreachable)"}},
        NoDeviceRow{"CustomAddressNoRouteReaches",
                    {NARROW, "no-route"},
                    {"search", "--cycles", "1", "--format", "json", "--mode", "custom", "--custom",
                     "10.99.0.255"},
                    {"parvex-cli: no route of this computer reaches the custom address "
                     "10.99.0.255 (Network is unreachable): check the address, or connect the "
                     "VPN that leads there"}},
        NoDeviceRow{"SentButUnanswered",
                    {},
                    {"search", "--cycles", "1", "--format", "json"},
                    {"parvex-cli: no device answered: a firewall on this computer may drop the "
                     "replies (allow UDP for parvex-cli), or the devices are on another network, "
                     "which --mode custom --custom ADDRESS reaches (ADDRESS: that network's "
                     "broadcast address, such as 192.168.1.255)"}}),
    RowName{});
} // namespace
