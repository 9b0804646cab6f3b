/*
 * Runs the command line against a simulator and checks its exit status, its standard output and
 * its standard error. Most tests follow one path: start the simulator with a device file or a
 * count, run the program on the simulator's port, then compare the output with the device data or
 * the simulator's log with the requests expected. The simulator must be up before the program
 * runs, since its port is passed along. Statuses are 0 for success, 1 for nothing found, refused,
 * unacknowledged or unsent, and 2 for wrong usage, which is tested without a simulator.
 */
#include "support/ExportReaders.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "testkit/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// The number expected as "kind" for a type text. The match is exact, and the three awkward devices
// cover all three results.
std::int32_t KindOf(const std::string& type)
{
    return type == "TSQ" ? 1 : type == "Corvane" ? 2 : 0;
}

// Keeps the files of one test and runs the program on the port of that test's simulator.
class CliTest : public SimulatorTest
{
protected:
    bool StartAwkwardDevices()
    {
        // The file must be written first, as the simulator is only given its path.
        const std::string file = m_Files.Write("devices.json", AWKWARD_DEVICES.dump());
        return StartSimulator({"--devices", file});
    }

    // Standard error is text, whose lines Windows ends with CRLF; they are compared as LF.
    CliRun Cli(std::vector<std::string> arguments)
    {
        CliRun run = RunCli(m_Files, arguments, m_Sim.Port());
        // Each pass removes just the CR of one pair, until no pair is left. Standard output is not
        // touched, so line ends within it are compared as they came.
        for (std::size_t at; (at = run.err.find("\r\n")) != std::string::npos;)
            run.err.erase(at, 1);
        return run;
    }

    CTempDir m_Files;
};

using CsvRecords = std::vector<std::vector<std::string>>;

// A moment as the search's output writes it, UTC with milliseconds; such texts sort as their
// moments do.
std::string UtcText(std::chrono::system_clock::time_point time)
{
    // The whole seconds and the rest are taken from one count, so they fit together: 5250 ms gives
    // second 5 and the ending .250.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
    // gmtime returns a pointer to storage that its next call overwrites, hence the copy.
    const std::tm utc = *std::gmtime(&seconds); // the test's one thread
    // The text takes 24 characters and a terminator.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms.count() % 1000));
    return text;
}

// A search of one cycle: every listed device answered it, during the run.
void ExpectAnsweredDuringTheRun(const std::string& answering, const std::string& lastAnswer,
                                const std::string& before, const std::string& after)
{
    EXPECT_EQ(answering, "yes");
    // Texts sort like their moments only if they have the same form, so the length is compared
    // before the order.
    EXPECT_EQ(lastAnswer.size(), before.size()) << lastAnswer;
    // Both limits are inclusive, since an answer can fall into the same millisecond as the start
    // or the end of the run.
    EXPECT_LE(before, lastAnswer);
    EXPECT_LE(lastAnswer, after);
}

// A CSV search's records, once the search succeeded and wrote well-formed UTF-8 CSV with a
// header and `devices` records.
void ReadCsvSearch(const CliRun& run, std::size_t devices, CsvRecords& records)
{
    // A failed ASSERT only leaves this function, which must return void for it. The records
    // therefore go out by reference, and callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(IsValidUtf8(run.out));
    std::string problem;
    records = ReadCsv(run.out, &problem);
    ASSERT_EQ(problem, "") << run.out;
    // The header is a record too: three devices make four records.
    ASSERT_EQ(records.size(), devices + 1) << run.out;
}

// A JSON search that listed nothing: exit status 1, an empty list, and standard error `err`.
void ExpectNoDeviceListed(const CliRun& run, const std::string& err)
{
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The output is parsed, so the spacing of the empty list does not matter, while standard error
    // must match to the letter.
    EXPECT_EQ(nlohmann::json::parse(run.out), nlohmann::json::array());
    EXPECT_EQ(run.err, err);
}
} // namespace

TEST_F(CliTest, JsonListsEveryDeviceWithItsValues)
{
    ASSERT_TRUE(StartAwkwardDevices());
    // The clock is read right before and right after the run, which gives the limits for
    // last_answer.
    const std::string before = UtcText(std::chrono::system_clock::now());
    const CliRun run = Cli({"search", "--cycles", "1", "--format", "json", "--quiet"});
    const std::string after = UtcText(std::chrono::system_clock::now());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "") << "--quiet prints no status";
    const auto listed = nlohmann::json::parse(run.out);
    // Must hold before the loop, which reads both lists at the same index and so also checks the
    // order.
    ASSERT_EQ(listed.size(), AWKWARD_DEVICES.size()) << run.out;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const auto& device = AWKWARD_DEVICES[i];
        const auto& object = listed[i];
        // Nine values of the device itself, kind included, and the four named below make 13; a new
        // key in the output has to be added here.
        EXPECT_EQ(object.size(), 13u)
            << "with conflicts_with, on_local_network, answering and last_answer";
        // Checked first because a null would throw when it is turned into a std::string below.
        ASSERT_TRUE(object["last_answer"].is_string()) << object;
        // JSON has a boolean where CSV has a word; it is turned into the word so that both formats
        // share one check.
        ExpectAnsweredDuringTheRun(object["answering"] == true ? "yes" : "no",
                                   object["last_answer"], before, after);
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
    const std::string before = UtcText(std::chrono::system_clock::now());
    const CliRun run = Cli({"search", "--cycles", "1", "--format", "csv", "--quiet"});
    const std::string after = UtcText(std::chrono::system_clock::now());
    CsvRecords records;
    // Ends this test if the reading failed; otherwise records[0] could be read from an empty list.
    ASSERT_NO_FATAL_FAILURE(ReadCsvSearch(run, AWKWARD_DEVICES.size(), records));
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"ipaddr", "netmask", "gateway", "iptype", "kind", "macaddr",
                                        "desc", "type", "sn", "conflicts_with", "on_local_network",
                                        "answering", "last_answer"}));
    for (std::size_t i = 0; i < AWKWARD_DEVICES.size(); ++i)
    {
        const auto& d = AWKWARD_DEVICES[i];
        const std::string type = d["type"];
        // The device sent the file's UTF-8 bytes; each is a Latin-1 letter of its own.
        ASSERT_EQ(records[i + 1].size(), 13u);
        // Compares the first 11 of the 13 cells. The last two depend on the time of the run and
        // are checked after this. Only "sn" holds letters outside ASCII in this data, so only it
        // is converted; the empty cell means no conflict.
        EXPECT_EQ(std::vector<std::string>(records[i + 1].begin(), records[i + 1].end() - 2),
                  (std::vector<std::string>{d["ipaddr"], d["netmask"], d["gateway"],
                                            std::to_string(d["iptype"].get<int>()),
                                            std::to_string(KindOf(type)), d["macaddr"], d["desc"],
                                            type, Utf8FromLatin1(d["sn"]), "", "yes"}));
        ExpectAnsweredDuringTheRun(records[i + 1][11], records[i + 1][12], before, after);
    }
}

// With three cycles a request to any broadcast address would show up in the log, as a wrong
// destination or as an extra line.
TEST_F(CliTest, CustomModeSendsOnlyToTheCustomAddress)
{
    ASSERT_TRUE(StartSimulator({"--count", "2"}));
    const CliRun run =
        Cli({"search", "--cycles", "3", "--mode", "custom", "--custom", "127.0.0.1", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The simulator writes its log independently of the program's end, so the lines are awaited
    // for up to two seconds.
    const auto lines = m_Sim.Log().WaitForLines(3, 2s);
    ASSERT_EQ(lines.size(), 3u) << "one search request a cycle";
    for (const auto& line : lines)
    {
        EXPECT_EQ(line["kind"], "search");
        EXPECT_EQ(line["destination"], "127.0.0.1");
    }
}

// The first cycle uses the general broadcast and the next ones the network's own. The third shows
// that the search does not go back to the first address.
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
    // The device answers repeatedly but must be listed once.
    EXPECT_EQ(nlohmann::json::parse(run.out).size(), 1u) << "one device however many cycles";
}

// Runs without --quiet, so the complete wording is checked: the cycle, the likely reason and the
// summary with the exit status.
TEST_F(CliTest, NoDeviceExitsWithOne)
{
    ASSERT_TRUE(StartSimulator({"--count", "0"}));
    const CliRun run = Cli({"search", "--cycles", "1", "--format", "json"});
    ExpectNoDeviceListed(
        run, "parvex-cli: cycle 1 of 1: searched 255.255.255.255; no device found so "
             "far\n"
             "parvex-cli: no device answered: a firewall on this computer may drop the "
             "replies (allow UDP for parvex-cli), or the devices are on another network, "
             "which --mode custom --custom ADDRESS reaches (ADDRESS: that network's "
             "broadcast address, such as 192.168.1.255)\n"
             "parvex-cli: search ended after 1 cycle: no device found; exit status 1 "
             "(no device answered)\n");
}

// Each action's outcome gives its exit status and its own words on standard error; standard
// output keeps the window's result text.
TEST_F(CliTest, ActionsSayTheirOutcomeAndExitByIt)
{
    const std::string file = m_Files.Write("devices.json", AWKWARD_DEVICES.dump());
    ASSERT_TRUE(StartSimulator({"--devices", file}));
    // Each row is one command with everything it must give. The rows share one simulator, whose
    // log is counted after the loop, so adding a reset row can change the number expected there.
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        bool emptyNetwork; // no network at all: every send is refused
        int exitCode;
        std::string out;
        std::string err;
    } rows[] = {
        {"reset_sent",
         {"reset", "02:aa:00:00:00:01"},
         false,
         0,
         "Retry Search - device should appear within 30 seconds\n",
         "parvex-cli: reset request for \"02:aa:00:00:00:01\" sent to 255.255.255.255; exit "
         "status 0 (sent)\n"},
        {"reset_refused",
         {"reset", std::string(26, 'a')},
         false,
         1,
         "MAC Address too long - at most 25 characters\n",
         "parvex-cli: reset request for \"" + std::string(26, 'a') +
             "\" refused: a MAC text has at most 25 characters; exit status 1 (refused)\n"},
        {"reset_send_failed",
         {"reset", "02:aa:00:00:00:01"},
         true,
         1,
         "ERROR Resetting 02:aa:00:00:00:01\n",
         "parvex-cli: reset request for \"02:aa:00:00:00:01\" could not be sent to "
         "255.255.255.255; exit status 1 (send failed)\n"},
        {"locate_acknowledged",
         {"locate", "10.77.0.21"},
         false,
         0,
         "LEDs blinking on: 10.77.0.21\n",
         "parvex-cli: locate request for 10.77.0.21 sent to 255.255.255.255 and acknowledged; "
         "exit status 0 (acknowledged)\n"},
        {"locate_not_acknowledged",
         {"locate", "10.77.0.99"},
         false,
         1,
         "ERROR - Unable to start T5 blink routine\n",
         "parvex-cli: locate request for 10.77.0.99 sent to 255.255.255.255, but no "
         "acknowledgement came within 2 seconds; exit status 1 (not acknowledged)\n"},
        {"locate_send_failed",
         {"locate", "10.77.0.21"},
         true,
         1,
         "ERROR - Unable to start T5 blink routine\n",
         "parvex-cli: locate request for 10.77.0.21 could not be sent to 255.255.255.255; exit "
         "status 1 (send failed)\n"},
    };
    for (const auto& row : rows)
    {
        // Declared outside the branches because the lambda below fills it from within the empty
        // network.
        CliRun run;
        if (row.emptyNetwork)
        {
            // The text has three meanings: empty when the command ran, the fixed constant where
            // the platform has no such network and the row is skipped, and anything else is a
            // failure to set the network up.
            const std::string problem = RunInEmptyNetwork([&] { run = Cli(row.arguments); });
            if (problem == NO_EMPTY_NETWORK_HERE)
                continue;
            ASSERT_EQ(problem, "") << row.name;
        }
        else
            run = Cli(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.name << ": " << run.err;
        EXPECT_EQ(run.out, row.out) << row.name;
        EXPECT_EQ(run.err, row.err) << row.name;
        // The same command again with --quiet: the status must stay the same while standard error
        // becomes empty. Rows in the empty network are not repeated.
        auto quiet = row.arguments;
        quiet.push_back("--quiet");
        if (!row.emptyNetwork)
        {
            run = Cli(quiet);
            EXPECT_EQ(run.exitCode, row.exitCode) << row.name;
            EXPECT_EQ(run.err, "") << row.name << ": --quiet prints no words of its own";
        }
    }

    // Waits for the first reset to be logged before the log is read as a whole.
    const auto reset = m_Sim.Log().WaitFor([](const auto& l) { return l["kind"] == "reset"; }, 2s);
    ASSERT_TRUE(reset);
    EXPECT_EQ((*reset)["payload"], "02:aa:00:00:00:01");
    // The MAC text has 17 characters, yet the request is 512 long: its length does not follow the
    // text.
    EXPECT_EQ((*reset)["length"], 512);
    const auto lines = m_Sim.Log().Lines();
    int resets = 0;
    for (const auto& line : lines)
        resets += line["kind"] == "reset";
    // Both come from reset_sent, once plain and once with --quiet. The refused row also runs twice
    // but adds nothing, and the one in the empty network cannot reach the simulator.
    EXPECT_EQ(resets, 2) << "a MAC text too long for the request is never sent";
}

TEST_F(CliTest, SearchSaysEachCycleAndHowItEnded)
{
    ASSERT_TRUE(StartAwkwardDevices());
    // Not const, because the second search below puts its result into the same variable.
    CliRun run = Cli({"search", "--cycles", "2", "--format", "json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The count is of different devices, not of replies, so it stays at 3 in the second cycle.
    EXPECT_EQ(run.err, "parvex-cli: cycle 1 of 2: searched 255.255.255.255; 3 devices found so "
                       "far\n"
                       "parvex-cli: cycle 2 of 2: searched 10.77.0.255; 3 devices found so far\n"
                       "parvex-cli: search ended after 2 cycles: 3 devices found; exit status 0 "
                       "(devices found)\n");

    // Nothing can be sent: the cycle says so, and so does the exit status.
    RUN_IN_EMPTY_NETWORK([&] { run = Cli({"search", "--cycles", "1", "--format", "json"}); });
    // Both the missing network and the failed send are named, and the summary counts the unsent
    // requests. The status is 1 as for no answer, but the words in brackets tell the two apart.
    ExpectNoDeviceListed(
        run, "parvex-cli: cycle 1 of 1: the search request to 255.255.255.255 could "
             "not be sent; no device found so far\n"
             "parvex-cli: this computer has no IPv4 network but loopback: connect it to "
             "the devices' network, or give its network card an IPv4 address\n"
             "parvex-cli: no search request could be sent (Network is unreachable)\n"
             "parvex-cli: search ended after 1 cycle: no device found; 1 of 1 search "
             "requests could not be sent; exit status 1 (send failed)\n");
    EXPECT_EQ(run.err.find("Stopped by User"), std::string::npos);
}

// Without --cycles the number of cycles follows from the mode: one for each destination, so two,
// one and three in the rows below.
TEST_F(CliTest, SearchWithoutCyclesSendsOnceToEachDestinationOfItsMode)
{
    ASSERT_TRUE(StartSimulator({"--count", "1"}));
    const struct
    {
        const char* name;
        std::vector<std::string> arguments;
        // In the order of sending, which is compared too: in mode "both" the custom address comes
        // between the two broadcasts.
        std::vector<std::string> destinations;
    } rows[] = {
        {"standard", {"search"}, {"255.255.255.255", "10.77.0.255"}},
        {"custom", {"search", "--mode", "custom", "--custom", "127.0.0.1"}, {"127.0.0.1"}},
        {"both",
         {"search", "--mode", "both", "--custom", "127.0.0.1"},
         {"10.77.0.255", "127.0.0.1", "255.255.255.255"}},
    };
    // The simulator keeps one log for all rows, so each row starts reading where the last one
    // ended: at 0, then 2, then 3.
    std::size_t logged = 0;
    for (const auto& row : rows)
    {
        auto arguments = row.arguments;
        arguments.insert(arguments.end(), {"--format", "json"});
        const CliRun run = Cli(arguments);
        ASSERT_EQ(run.exitCode, 0) << row.name << ": " << run.err;
        const std::size_t cycles = row.destinations.size();
        const auto lines = m_Sim.Log().WaitForLines(logged + cycles, 2s);
        // An exact count, so that a request beyond the expected ones fails here and does not shift
        // the lines of the next row.
        ASSERT_EQ(lines.size(), logged + cycles) << row.name;
        for (std::size_t i = 0; i < cycles; ++i)
            EXPECT_EQ(lines[logged + i]["destination"], row.destinations[i]) << row.name;
        logged += cycles;
        // The text stops at "cycle" and so fits both "1 cycle" and "2 cycles".
        EXPECT_NE(run.err.find("search ended after " + std::to_string(cycles) + " cycle"),
                  std::string::npos)
            << row.name << ": " << run.err;
    }
}

namespace
{
// Texts a hostile device could send: formula starts, terminal escapes and other control
// bytes, quotes, commas, line breaks, and Latin-1 letters sent as single bytes.
const nlohmann::json HOSTILE_DEVICES = nlohmann::json::parse(R"json([
  {"ipaddr": "10.77.0.30", "macaddr": "=1+2", "latin1": true,
   "desc": "=HYPERLINK(\"http://example.invalid\",\"x\")", "type": "TSQ", "sn": "@SUM(A1)"},
  {"ipaddr": "10.77.0.31", "macaddr": "-3", "latin1": true,
   "desc": "\u001b[2J\u001b]0;owned\u0007red", "type": "+cmd", "sn": "\ttab"},
  {"ipaddr": "10.77.0.32", "macaddr": "02:bb:00:00:00:03", "latin1": true,
   "desc": "line one\r\nline \"two\", end", "type": "caf\u00e9 \u00ff", "sn": "a\u0001\u009bb"},
  {"ipaddr": "10.77.0.33", "macaddr": "02:bb:00:00:00:04", "latin1": true,
   "desc": "\r=2", "type": "Other", "sn": "x\u007f"}
])json");

// The cell a spreadsheet must get for each text above, in the file's order.
const std::vector<std::vector<std::string>> HOSTILE_CELLS = {
    {"'=1+2", "'=HYPERLINK(\"http://example.invalid\",\"x\")", "TSQ", "'@SUM(A1)"},
    {"'-3", "\\x1b[2J\\x1b]0;owned\\x07red", "'+cmd", "'\ttab"},
    {"02:bb:00:00:00:03", "line one\r\nline \"two\", end", "caf\xc3\xa9 \xc3\xbf", "a\\x01\\x9bb"},
    {"02:bb:00:00:00:04", "'\r=2", "Other", "x\\x7f"},
};
} // namespace

// The three formats treat the same device texts differently. CSV puts an apostrophe before a
// formula start and spells control bytes as \x1b, JSON gives the text back unchanged once parsed,
// and the table must keep one line for each device.
TEST_F(CliTest, HostileDeviceTextsAreSafeInEveryFormat)
{
    const std::string file = m_Files.Write("hostile.json", HOSTILE_DEVICES.dump());
    ASSERT_TRUE(StartSimulator({"--devices", file}));

    const CliRun csv = Cli({"search", "--cycles", "1", "--format", "csv"});
    CsvRecords records;
    ASSERT_NO_FATAL_FAILURE(ReadCsvSearch(csv, HOSTILE_CELLS.size(), records));
    // A byte-order mark would be part of the first cell and make it differ.
    EXPECT_EQ(records[0][0], "ipaddr") << "no byte-order mark before the header";
    // Cells 5 to 8 are macaddr, desc, type and sn, the texts a device chooses freely; the end of
    // the range, 9, is left out.
    for (std::size_t i = 0; i < HOSTILE_CELLS.size(); ++i)
        EXPECT_EQ(std::vector<std::string>(records[i + 1].begin() + 5, records[i + 1].begin() + 9),
                  HOSTILE_CELLS[i])
            << "device " << i;

    const CliRun json = Cli({"search", "--cycles", "1", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const auto listed = nlohmann::json::parse(json.out);
    ASSERT_EQ(listed.size(), HOSTILE_DEVICES.size());
    // No Latin1() here, unlike with the awkward devices: these send each letter as a single byte,
    // so the parsed text equals the file's directly.
    for (std::size_t i = 0; i < listed.size(); ++i)
        for (const char* key : {"macaddr", "desc", "type", "sn"})
            EXPECT_EQ(listed[i][key], HOSTILE_DEVICES[i][key]) << "device " << i << " " << key;

    // Without --format the search prints its table.
    const CliRun table = Cli({"search", "--cycles", "1"});
    ASSERT_EQ(table.exitCode, 0) << table.err;
    EXPECT_TRUE(IsValidUtf8(table.out));
    EXPECT_NE(table.out.find("caf\xc3\xa9 \xc3\xbf"), std::string::npos) << table.out;
    // Four devices and the header make 5 line ends. The third device has a line break in its
    // description, which would make 6 if it were printed raw.
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 5) << "a line per device";

    // The second device's description holds terminal escapes. No format may pass on the raw escape
    // byte, and neither may the status lines on standard error.
    for (const CliRun* run : {&csv, &json, &table})
    {
        EXPECT_EQ(run->out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run->err.find('\x1b'), std::string::npos);
    }
}

// A command line that must be refused, with the name of its test.
struct UsageRow
{
    const char* name;
    std::vector<std::string> arguments;
};

// Starts no simulator, as nothing should be sent. It still demands the isolated network, so a
// command accepted by mistake does not send into the machine's own.
class CliUsage : public IsolatedNetworkTest, public ::testing::WithParamInterface<UsageRow>
{
};

TEST_P(CliUsage, ExitsWithTwoAndSaysWhy)
{
    CTempDir files;
    // There is no simulator whose port could be given, so 0 is passed; the arguments must be
    // refused before a port matters.
    const CliRun run = RunCli(files, GetParam().arguments, 0);
    // Status 2 sets wrong usage apart from the 1 of a search or an action without success. The
    // words are left open, but there must be some.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err, "");
}

// Each row breaks one rule, and several lie right at a limit: 0 cycles, an interval of 1 where 2
// is the least, 0 missed. 10.0.0 lacks its fourth part, and 300 does not fit into one part of an
// address. JSON is a format of search but not of watch.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsage,
    ::testing::Values(UsageRow{"no_command", {}}, UsageRow{"unknown_command", {"scan"}},
                      UsageRow{"bad_mode", {"search", "--mode", "vpn"}},
                      UsageRow{"bad_custom", {"search", "--custom", "10.0.0"}},
                      UsageRow{"bad_format", {"search", "--format", "xml"}},
                      UsageRow{"zero_cycles", {"search", "--cycles", "0"}},
                      UsageRow{"bad_locate_address", {"locate", "300.1.1.1"}},
                      UsageRow{"reset_without_mac", {"reset"}},
                      UsageRow{"watch_interval_below_2", {"watch", "--interval", "1"}},
                      UsageRow{"watch_missed_zero", {"watch", "--missed", "0"}},
                      UsageRow{"watch_format_json", {"watch", "--format", "json"}},
                      UsageRow{"watch_duration_zero", {"watch", "--duration", "0"}}),
    RowName{});
