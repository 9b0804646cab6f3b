#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "testkit/CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// `parvex-cli watch` against the simulator, whose devices each row changes during the run by
// having it read its file again. Rounds come every 2 seconds: one request to 127.0.0.1 and
// its replies.

using namespace std::chrono_literals;

namespace
{
nlohmann::json Device(const std::string& last, const std::string& mac,
                      const std::string& desc = "Press",
                      const std::string& netmask = "255.255.255.0")
{
    return {{"ipaddr", last.find('.') == std::string::npos ? "10.77.0." + last : last},
            {"netmask", netmask},
            {"gateway", "10.77.0.1"},
            {"macaddr", "02:aa:00:00:00:" + mac},
            {"desc", desc},
            {"type", "TSQ"},
            {"sn", "SN" + mac}};
}

nlohmann::json WithFaults(nlohmann::json device, const std::vector<std::string>& faults)
{
    device["faults"] = faults;
    return device;
}

// An event line as a row expects it: "appeared 01", "vanished 02", "conflict 09 with 01",
// "changed 01 netmask 255.255.255.0>255.255.0.0 desc Press>Line" (the MAC texts' last part);
// then the devices it conflicts with, "[01]", and "elsewhere" when not on this computer's
// networks.
std::string Said(const nlohmann::json& line)
{
    const auto mac = [](const nlohmann::json& device)
    { return device["macaddr"].get<std::string>().substr(15); };
    std::string text = line.value("event", "?") + " " + mac(line["device"]);
    if (line.contains("changes"))
        for (const auto& [column, values] : line["changes"].items())
            text += " " + column + " " + values["old"].dump() + ">" + values["new"].dump();
    if (line.contains("with"))
        text += " with " + mac(line["with"]);
    const auto& partners = line["device"]["conflicts_with"];
    for (std::size_t i = 0; i < partners.size(); ++i)
        text += (i ? "," : " [") + mac(partners[i]) + (i + 1 == partners.size() ? "]" : "");
    if (!line["device"]["on_local_network"].get<bool>())
        text += " elsewhere";
    return text;
}

// Seconds since 1970 of a watch line's "2026-12-17T18:10:05.042Z", as the simulator's log
// gives its times.
double EpochSeconds(const std::string& utc)
{
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    double ss = 0;
    if (std::sscanf(utc.c_str(), "%d-%d-%dT%d:%d:%lfZ", &y, &m, &d, &hh, &mm, &ss) != 6)
        return -1;
    // Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = era * 146097LL + doe - 719468;
    return static_cast<double>(days) * 86400 + hh * 3600 + mm * 60 + ss;
}

// Standard error is text, whose lines Windows ends with CRLF; they are compared as LF.
std::string Lf(std::string text)
{
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;)
        text.erase(at, 1);
    return text;
}

struct Phase
{
    std::optional<nlohmann::json> devices; // the simulator's devices from now on
    int requests;                          // none of the events below comes before these
    std::vector<std::string> events;       // then these, and no others
};

struct WatchRow
{
    const char* name;
    std::vector<std::string> arguments;
    nlohmann::json devices;
    std::vector<Phase> phases;
};
using ::PrintTo;

const nlohmann::json A = Device("20", "01", "Press");
const nlohmann::json B = Device("21", "02");

const WatchRow WATCH_ROWS[] = {
    {"appear",
     {},
     {A, B, Device("192.168.7.10", "03")},
     {{{}, 1, {"appeared 01", "appeared 02", "appeared 03 elsewhere"}}}},
    {"change_of_description_and_netmask",
     {},
     {A},
     {{{}, 1, {"appeared 01"}},
      {nlohmann::json::array({Device("20", "01", "Line \"7\"", "255.255.0.0")}),
       1,
       {R"(changed 01 desc "Press">"Line \"7\"" netmask "255.255.255.0">"255.255.0.0")"}}}},
    // One round without the reply, then it answers again: nothing to say.
    {"one_lost_reply",
     {"--missed", "2"},
     {A},
     {{{}, 1, {"appeared 01"}},
      {nlohmann::json::array(), 1, {}},
      {nlohmann::json::array({A}), 2, {}}}},
    {"vanish_after_missed_rounds",
     {"--missed", "2"},
     {A, B},
     {{{}, 1, {"appeared 01", "appeared 02"}}, {nlohmann::json::array({B}), 2, {"vanished 01"}}}},
    {"return",
     {"--missed", "1"},
     {A},
     {{{}, 1, {"appeared 01"}},
      {nlohmann::json::array(), 1, {"vanished 01"}},
      {nlohmann::json::array({A}), 1, {"returned 01"}}}},
    // Said once; the two go on answering without another word.
    {"conflict",
     {},
     {A, Device("20", "09")},
     {{{}, 1, {"appeared 01", "appeared 09", "conflict 09 with 01 [01]"}}, {{}, 2, {}}}},
    {"junk_datagrams_in_between",
     {},
     {A, WithFaults(Device("30", "30"), {"oversize"}), WithFaults(Device("31", "31"), {"no-zero"}),
      WithFaults(Device("32", "32"), {"missing-tag=desc"}), B},
     {{{}, 1, {"appeared 01", "appeared 31", "appeared 02"}}, {{}, 2, {}}}},
};

class CliWatchTest : public SimulatorTest
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "--- watch standard error ---\n"
                      << ReadTextFile(m_Files.File("watch-err.txt")) << "--- its output ---\n"
                      << ReadTextFile(m_Files.File("watch-out.txt"));
        SimulatorTest::TearDown();
    }

    bool StartWithDevices(const nlohmann::json& devices)
    {
        return StartSimulator(
            {"--devices", m_Sim.Directory().Write("devices.json", devices.dump())});
    }

    bool Reload(const nlohmann::json& devices)
    {
        m_Sim.Directory().Write("devices.json", devices.dump());
        const bool reloaded = m_Sim.ReloadDevices();
        EXPECT_TRUE(reloaded) << m_Sim.Error();
        return reloaded;
    }

    std::vector<std::string> WatchArguments(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> arguments = {"watch",     "--mode",     "custom", "--custom",
                                              "127.0.0.1", "--interval", "2"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }

    bool StartWatch(const std::vector<std::string>& extra)
    {
        std::vector<std::string> argv = {PARVEX_CLI_PATH};
        for (const std::string& argument : WatchArguments(extra))
            argv.push_back(argument);
        argv.insert(argv.end(), {"--port", std::to_string(m_Sim.Port())});
        ProcessOptions options;
        options.stdoutPath = m_Files.File("watch-out.txt");
        options.stderrPath = m_Files.File("watch-err.txt");
        m_Events.SetPath(options.stdoutPath);
        const bool started = m_Watch.Start(argv, options);
        EXPECT_TRUE(started) << m_Watch.Error();
        return started;
    }

    std::size_t Requests() const
    {
        std::size_t count = 0;
        for (const auto& line : m_Sim.Log().Lines())
            count += line.value("kind", "") == "search";
        return count;
    }

    // When the simulator received search request `index` (0 the first), in epoch seconds.
    double RequestTime(std::size_t index) const
    {
        std::size_t seen = 0;
        for (const auto& line : m_Sim.Log().Lines())
            if (line.value("kind", "") == "search" && seen++ == index)
                return line["time"].get<double>();
        return -1;
    }

    std::vector<std::string> Events() const
    {
        std::vector<std::string> said;
        for (const auto& line : m_Events.Lines())
            said.push_back(line.is_discarded() ? "<not JSON>" : Said(line));
        return said;
    }

    std::string WatchError() const { return Lf(ReadTextFile(m_Files.File("watch-err.txt"))); }

    CTempDir m_Files;
    CProcess m_Watch;
    CJsonLinesLog m_Events;
};

class CliWatchRows : public CliWatchTest, public ::testing::WithParamInterface<WatchRow>
{
};

// A round is at most 2 s of replies; rounds come every 2 s.
constexpr auto ROUNDS_WAIT = 12s;

template <typename Condition> bool Eventually(Condition condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}
} // namespace

constexpr std::chrono::milliseconds LOG_GRACE{500};

TEST_P(CliWatchRows, EventsAsTheDevicesChange)
{
    const WatchRow& row = GetParam();
    ASSERT_TRUE(StartWithDevices(row.devices));
    ASSERT_TRUE(StartWatch(row.arguments));
    std::size_t said = 0;
    for (std::size_t p = 0; p < row.phases.size(); ++p)
    {
        const Phase& phase = row.phases[p];
        // Counted before the reload: the next round's request may come the moment the
        // reload is done, and it belongs to this phase.
        const std::size_t start = Requests();
        if (phase.devices)
        {
            ASSERT_TRUE(Reload(*phase.devices)) << "phase " << p;
        }
        const auto deadline = std::chrono::steady_clock::now() + ROUNDS_WAIT;
        const std::size_t phaseEnd = start + static_cast<std::size_t>(phase.requests);
        while (Requests() < phaseEnd)
        {
            // The simulator answers a request before its log line is written (under wine
            // noticeably so): an event may come a moment before the request it follows shows
            // in the log. An early event comes a whole round early, far past this grace.
            if (Events().size() != said)
            {
                const auto grace = std::chrono::steady_clock::now() + LOG_GRACE;
                while (Requests() < phaseEnd && std::chrono::steady_clock::now() < grace)
                    std::this_thread::sleep_for(10ms);
                if (Requests() >= phaseEnd)
                    break;
            }
            ASSERT_EQ(Events().size(), said) << "phase " << p << ": an event before request "
                                             << Requests() - start + 1 << " of the phase";
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "phase " << p;
            std::this_thread::sleep_for(10ms);
        }
        while (Events().size() < said + phase.events.size() &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        const auto events = Events();
        ASSERT_EQ(std::vector<std::string>(
                      events.begin() + static_cast<std::ptrdiff_t>(std::min(said, events.size())),
                      events.end()),
                  phase.events)
            << "phase " << p;
        // A device vanishes at the end of its last missed round, once that round's request has
        // waited its 2 seconds for a reply.
        const auto lines = m_Events.Lines();
        for (std::size_t e = said; e < lines.size(); ++e)
        {
            if (lines[e].value("event", "") != "vanished")
                continue;
            EXPECT_GE(EpochSeconds(lines[e]["time"]),
                      RequestTime(start + static_cast<std::size_t>(phase.requests) - 1) + 1.9)
                << "phase " << p << ": vanished before its last missed round ended";
        }
        said = events.size();
    }
    // A whole round more, and nothing else to say.
    const std::size_t last = Requests();
    ASSERT_TRUE(Eventually([&] { return Requests() >= last + 2; }, ROUNDS_WAIT));
    EXPECT_EQ(Events().size(), said);
    EXPECT_TRUE(m_Watch.IsRunning()) << WatchError();
}

INSTANTIATE_TEST_SUITE_P(Watch, CliWatchRows, ::testing::ValuesIn(WATCH_ROWS), RowName{});

// Texts a hostile device could send reach a script exact and a terminal harmless, as in
// search's output.
TEST_F(CliWatchTest, HostileTextsAreEscapedAsSearchEscapesThem)
{
    const nlohmann::json hostile = nlohmann::json::parse(R"json([
      {"ipaddr": "10.77.0.30", "macaddr": "=1+2", "latin1": true,
       "desc": "\u001b[2J\u001b]0;owned\u0007red", "type": "TSQ", "sn": "back\\slash"},
      {"ipaddr": "10.77.0.31", "macaddr": "02:bb:00:00:00:02", "latin1": true,
       "desc": "line one\r\nline \"two\"", "type": "caf\u00e9", "sn": "a\u0001\u009bb"}
    ])json");
    ASSERT_TRUE(StartWithDevices(hostile));

    const CliRun json =
        RunCli(m_Files, WatchArguments({"--format", "jsonl", "--duration", "3"}), m_Sim.Port());
    ASSERT_EQ(json.exitCode, 0) << json.err;
    std::vector<nlohmann::json> lines;
    for (std::size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(nlohmann::json::parse(json.out.substr(start, end - start)));
    ASSERT_EQ(lines.size(), hostile.size()) << json.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const char* key : {"macaddr", "desc", "type", "sn"})
            EXPECT_EQ(lines[i]["device"][key], hostile[i][key]) << "device " << i << " " << key;
    for (const auto& line : lines)
        EXPECT_EQ(line["device"].size(), 13u) << "search's columns and what the watch knows";

    const CliRun table =
        RunCli(m_Files, WatchArguments({"--format", "table", "--duration", "3"}), m_Sim.Port());
    ASSERT_EQ(table.exitCode, 0) << table.err;
    for (const char* shown :
         {"\\x1b[2J\\x1b]0;owned\\x07red", "line one\\x0d\\x0aline \"two\"", "caf\xc3\xa9"})
        EXPECT_NE(table.out.find(shown), std::string::npos) << shown << " in\n" << table.out;
    EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 3) << "a heading, a line each";
    for (const CliRun* run : {&json, &table})
    {
        EXPECT_EQ(run->out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run->out.find('\r'), std::string::npos);
        EXPECT_EQ(run->err.find('\x1b'), std::string::npos);
    }
}

// Each round sends one request to each destination of the mode, however many devices answer
// each of them.
TEST_F(CliWatchTest, EachRoundSendsOnceToEachDestination)
{
    ASSERT_TRUE(StartWithDevices({A, B}));
    const CliRun run =
        RunCli(m_Files, {"watch", "--interval", "2", "--duration", "7", "--format", "jsonl"},
               m_Sim.Port());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto log = m_Sim.Log().Lines();
    ASSERT_GE(log.size(), 2u);
    for (std::size_t i = 0; i < log.size(); ++i)
        EXPECT_EQ(log[i]["destination"], i % 2 ? "10.77.0.255" : "255.255.255.255") << i;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << "two devices appeared once";
    EXPECT_NE(Lf(run.err).find("parvex-cli: watch ended after 2 rounds: 2 devices answering, 0 "
                               "devices vanished\n"),
              std::string::npos)
        << run.err;
}

#ifndef _WIN32
// Ctrl+C while the round waits for replies: the end comes within a second, with its summary.
TEST_F(CliWatchTest, StopsWithinASecondOfSigintMidRound)
{
    ASSERT_TRUE(StartWithDevices({A, B}));
    ASSERT_TRUE(StartWatch({}));
    ASSERT_TRUE(Eventually([&] { return Events().size() == 2; }, ROUNDS_WAIT));
    std::this_thread::sleep_for(300ms); // into the round's 2-second wait for more replies
    ASSERT_TRUE(m_Watch.Signal(SIGINT));
    EXPECT_EQ(m_Watch.Wait(1s), 0);
    EXPECT_EQ(WatchError(),
              "parvex-cli: watch ended after 1 round: 2 devices answering, 0 devices vanished\n");
}

// The reader goes away: the next line finds no reader, and the watch ends with status 0 and
// without a word.
TEST_F(CliWatchTest, BrokenPipeEndsQuietly)
{
    ASSERT_TRUE(StartWithDevices(nlohmann::json::array({A})));
    std::string command = "set -o pipefail; '" + std::string(PARVEX_CLI_PATH) + "'";
    for (const std::string& argument : WatchArguments({"--format", "jsonl"}))
        command += " '" + argument + "'";
    command += " --port " + std::to_string(m_Sim.Port()) + " | head -n 1";
    ProcessOptions options;
    options.stdoutPath = m_Files.File("head-out.txt");
    options.stderrPath = m_Files.File("watch-err.txt");
    CProcess pipeline;
    ASSERT_TRUE(pipeline.Start({"bash", "-c", command}, options)) << pipeline.Error();
    ASSERT_TRUE(
        Eventually([&] { return ReadTextFile(options.stdoutPath).find('\n') != std::string::npos; },
                   ROUNDS_WAIT));
    EXPECT_EQ(pipeline.Wait(200ms), std::nullopt) << "no line has met the closed pipe yet";
    ASSERT_TRUE(Reload({A, B})); // a new device: a line to write
    EXPECT_EQ(pipeline.Wait(ROUNDS_WAIT), 0) << "the watch's own status, through pipefail";
    EXPECT_EQ(WatchError(), "");
}

// A reader that has stopped reading, such as a pager left open: the program is held in the
// middle of writing its output, and a stop request or the end of --duration still ends it, with
// no line left half written.
struct StalledReaderRow
{
    const char* name;
    std::vector<std::string> arguments;
    bool interrupted;    // SIGINT once the output has stalled; else --duration ends it
    int exitStatus;      // minus a signal's number: the signal ended it
    bool wholeJsonLines; // what reached the reader is whole JSON lines
};

const StalledReaderRow STALLED_READER_ROWS[] = {
    {"watch_interrupted", {"watch", "--format", "jsonl", "--interval", "2"}, true, 0, true},
    {"watch_duration",
     {"watch", "--format", "jsonl", "--interval", "2", "--duration", "4"},
     false,
     0,
     true},
    {"search_interrupted", {"search", "--cycles", "1", "--format", "json"}, true, -SIGINT, false},
};

class CliStalledReaderRows : public CliWatchTest,
                             public ::testing::WithParamInterface<StalledReaderRow>
{
};

TEST_P(CliStalledReaderRows, EndsAndLeavesNoHalfLine)
{
    const StalledReaderRow& row = GetParam();
    // Far more output than a pipe holds.
    nlohmann::json devices = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i)
    {
        char mac[32];
        std::snprintf(mac, sizeof mac, "02:bb:00:00:%02x:%02x", i / 256, i % 256);
        devices.push_back(
            {{"ipaddr", "10.78." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1)},
             {"netmask", "255.255.0.0"},
             {"gateway", "10.78.0.1"},
             {"macaddr", mac},
             {"desc", "Line " + std::to_string(i)},
             {"type", "TSQ"},
             {"sn", "SN" + std::to_string(i)}});
    }
    ASSERT_TRUE(StartWithDevices(devices));
    const std::string fifo = m_Files.File("stalled-reader");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader opens first, so the program's open does not wait, and then never reads.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    std::vector<std::string> argv = {PARVEX_CLI_PATH};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    argv.insert(argv.end(), {"--mode", "custom", "--custom", "127.0.0.1", "--port",
                             std::to_string(m_Sim.Port())});
    ProcessOptions options;
    options.stdoutPath = fifo;
    options.stderrPath = m_Files.File("watch-err.txt");
    ASSERT_TRUE(m_Watch.Start(argv, options)) << m_Watch.Error();
    const auto waiting = [&]
    {
        int bytes = 0;
        return ::ioctl(reader, FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    // Full but for less than a line: the program is held in its write.
    EXPECT_TRUE(Eventually([&] { return waiting() >= 60000; }, ROUNDS_WAIT)) << waiting();
    if (row.interrupted)
    {
        ASSERT_TRUE(m_Watch.Signal(SIGINT));
    }
    EXPECT_EQ(m_Watch.Wait(ROUNDS_WAIT), row.exitStatus) << "still held by its reader";

    std::string output;
    char buffer[65536];
    for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    ::close(reader);
    ASSERT_FALSE(output.empty());
    if (!row.wholeJsonLines)
        return;
    EXPECT_EQ(output.back(), '\n') << "a half line: ..." << output.substr(output.size() - 80);
    std::size_t lines = 0;
    for (std::size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines)
        EXPECT_TRUE(nlohmann::json::accept(output.substr(start, end - start))) << lines;
}

INSTANTIATE_TEST_SUITE_P(StalledReader, CliStalledReaderRows,
                         ::testing::ValuesIn(STALLED_READER_ROWS), RowName{});

// A request that cannot be sent is a note on standard error; the next round tries again.
TEST_F(CliWatchTest, FailedSendIsANoteAndTheWatchGoesOn)
{
    CliRun run;
    RUN_IN_EMPTY_NETWORK(
        [&] {
            run = RunCli(m_Files, {"watch", "--interval", "2", "--duration", "3"}, 0);
        });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "") << "not a terminal: JSON lines, and there were none";
    const std::string note =
        ": the search request to 255.255.255.255 could not be sent; the next round tries again\n";
    EXPECT_EQ(Lf(run.err), "parvex-cli: round 1" + note + "parvex-cli: round 2" + note +
                               "parvex-cli: watch ended after 2 rounds: 0 devices answering, 0 "
                               "devices vanished\n");
}
#endif
