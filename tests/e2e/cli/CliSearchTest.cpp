#include "e2e/support/CliRun.h"
#include "e2e/support/NamedRows.h"
#include "e2e/support/Simulator.h"
#include "support/ExportReaders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// Texts that are awkward for JSON, CSV and the window alike. The simulator sends the UTF-8
// bytes of its file's strings, which the program reads as Latin-1 bytes.
const nlohmann::json AWKWARD_DEVICES = nlohmann::json::parse(R"([
  {"ipaddr": "10.77.0.20", "netmask": "255.255.0.0", "gateway": "10.77.0.1", "iptype": 3,
   "macaddr": "02:aa:00:00:00:01", "desc": "Line \"A\", north <b>hall</b>",
   "type": "TSQ", "sn": "SN,1"},
  {"ipaddr": "10.77.0.21", "netmask": "255.255.255.0", "gateway": "0.0.0.0", "iptype": 1,
   "macaddr": "02:aa:00:00:00:02",
   "desc": "123456789012345678901234567890123456789012345678901234567890123",
   "type": "Corvane", "sn": "caf\u00e9 \u00ff"},
  {"ipaddr": "10.77.0.22", "netmask": "255.255.255.0", "gateway": "10.77.0.1", "iptype": 0,
   "macaddr": "02:aa:00:00:00:03", "desc": "comma, \"quote\" and\\backslash",
   "type": "Other kind", "sn": ""}
])");

std::int32_t KindOf(const std::string& type)
{
    return type == "TSQ" ? 1 : type == "Corvane" ? 2 : 0;
}

class CliTest : public SimulatorTest
{
protected:
    bool StartAwkwardDevices()
    {
        const std::string file = m_Files.Write("devices.json", AWKWARD_DEVICES.dump());
        return StartSimulator({"--devices", file});
    }

    CliRun Cli(std::vector<std::string> arguments) { return RunCli(m_Files, arguments, m_Sim.Port()); }

    CTempDir m_Files;
};
} // namespace

TEST_F(CliTest, JsonListsEveryDeviceWithItsValues)
{
    ASSERT_TRUE(StartAwkwardDevices());
    const CliRun run = Cli({"search", "--cycles", "1", "--format", "json", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "--quiet prints no status";
    const auto listed = nlohmann::json::parse(run.out);
    ASSERT_EQ(listed.size(), AWKWARD_DEVICES.size()) << run.out;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const auto& device = AWKWARD_DEVICES[i];
        const auto& object = listed[i];
        EXPECT_EQ(object.size(), 9u);
        for (const char* key : {"ipaddr", "netmask", "gateway"})
            EXPECT_EQ(object[key], device[key]) << key;
        EXPECT_EQ(object["iptype"], device["iptype"]);
        EXPECT_EQ(object["kind"], KindOf(device["type"]));
        for (const char* key : {"macaddr", "desc", "type", "sn"})
            EXPECT_EQ(Latin1(object[key]), device[key].get<std::string>()) << key;
    }
}

TEST_F(CliTest, CsvListsEveryDeviceWithItsValues)
{
    ASSERT_TRUE(StartAwkwardDevices());
    const CliRun run = Cli({"search", "--cycles", "1", "--format", "csv", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto records = ReadCsv(run.out);
    ASSERT_EQ(records.size(), AWKWARD_DEVICES.size() + 1) << run.out;
    EXPECT_EQ(records[0], (std::vector<std::string>{"ipaddr", "netmask", "gateway", "iptype",
                                                    "kind", "macaddr", "desc", "type", "sn"}));
    for (std::size_t i = 0; i < AWKWARD_DEVICES.size(); ++i)
    {
        const auto& d = AWKWARD_DEVICES[i];
        const std::string type = d["type"];
        EXPECT_EQ(records[i + 1],
                  (std::vector<std::string>{d["ipaddr"], d["netmask"], d["gateway"],
                                            std::to_string(d["iptype"].get<int>()),
                                            std::to_string(KindOf(type)), d["macaddr"], d["desc"],
                                            type, d["sn"]}));
    }
}

TEST_F(CliTest, CustomModeSendsOnlyToTheCustomAddress)
{
    ASSERT_TRUE(StartSimulator({"--count", "2"}));
    const CliRun run =
        Cli({"search", "--cycles", "3", "--mode", "custom", "--custom", "127.0.0.1", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = m_Sim.Log().WaitForLines(3, 2s);
    ASSERT_EQ(lines.size(), 3u) << "one search request a cycle";
    for (const auto& line : lines)
    {
        EXPECT_EQ(line["kind"], "search");
        EXPECT_EQ(line["destination"], "127.0.0.1");
    }
}

TEST_F(CliTest, StandardModeRotatesThroughTheBroadcasts)
{
    ASSERT_TRUE(StartSimulator({"--count", "1"}));
    const CliRun run = Cli({"search", "--cycles", "3", "--quiet", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = m_Sim.Log().WaitForLines(3, 2s);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["destination"], "255.255.255.255");
    EXPECT_EQ(lines[1]["destination"], "10.77.0.255");
    EXPECT_EQ(lines[2]["destination"], "10.77.0.255");
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 1u) << "one device however many cycles";
}

TEST_F(CliTest, NoDeviceExitsWithOne)
{
    ASSERT_TRUE(StartSimulator({"--count", "0"}));
    const CliRun run = Cli({"search", "--cycles", "1", "--format", "json"});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::array());
    EXPECT_NE(run.err.find("Searching Network for Devices..."), std::string::npos);
}

TEST_F(CliTest, ResetAndLocateReportTheWindowsTexts)
{
    const std::string file = m_Files.Write("devices.json", AWKWARD_DEVICES.dump());
    ASSERT_TRUE(StartSimulator({"--devices", file}));

    CliRun run = Cli({"reset", "02:aa:00:00:00:01", "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Retry Search - device should appear within 30 seconds\n");
    const auto reset = m_Sim.Log().WaitFor([](const auto& l) { return l["kind"] == "reset"; }, 2s);
    ASSERT_TRUE(reset);
    EXPECT_EQ((*reset)["payload"], "02:aa:00:00:00:01");
    EXPECT_EQ((*reset)["length"], 512);

    run = Cli({"reset", std::string(26, 'a'), "--quiet"});
    EXPECT_EQ(run.exitCode, 1);

    run = Cli({"locate", "10.77.0.21", "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "LEDs blinking on: \n");
    run = Cli({"locate", "10.77.0.99", "--quiet"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "ERROR - Unable to start T5 blink routine\n");

    const auto lines = m_Sim.Log().Lines();
    int resets = 0;
    for (const auto& line : lines)
        resets += line["kind"] == "reset";
    EXPECT_EQ(resets, 1) << "a MAC text too long for the request is never sent";
}

struct UsageRow
{
    const char* name;
    std::vector<std::string> arguments;
};

class CliUsage : public IsolatedNetworkTest, public ::testing::WithParamInterface<UsageRow>
{
};

TEST_P(CliUsage, ExitsWithTwoAndSaysWhy)
{
    CTempDir files;
    const CliRun run = RunCli(files, GetParam().arguments, 0);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(UsageRow{"no_command", {}}, UsageRow{"unknown_command", {"scan"}},
                      UsageRow{"bad_mode", {"search", "--mode", "vpn"}},
                      UsageRow{"bad_custom", {"search", "--custom", "10.0.0"}},
                      UsageRow{"bad_format", {"search", "--format", "xml"}},
                      UsageRow{"zero_cycles", {"search", "--cycles", "0"}},
                      UsageRow{"bad_locate_address", {"locate", "300.1.1.1"}},
                      UsageRow{"reset_without_mac", {"reset"}}),
    RowName{});
