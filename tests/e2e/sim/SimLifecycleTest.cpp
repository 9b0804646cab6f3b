/*
 * Runs the simulator as a child process and checks how it starts, stops and refuses to start. The
 * tests judge it from outside: by exit code, ready file, standard error and log, and by the
 * replies a UDP peer gets. One table pairs stop signals with command lines, another pairs bad
 * command lines with the words the program must say about them. Exit code 0 stands for a stop by
 * signal and for the version and help texts, 1 for a port that is taken, 2 for a bad command line.
 */
#include "e2e/sim/SimExamples.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "support/UdpPeer.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

using namespace sim_examples;

namespace
{
// Has to stay well below 20 s. The two slow rows of the stop table have replies pending for that
// long, and a simulator that sent them all before ending would pass under a longer limit.
constexpr auto STOPS_WITHIN = 5000ms;
} // namespace

struct StopRow
{
    const char* name;
    int signal;
    std::vector<std::string> arguments;
};

class SimStopTest : public SimulatorTest, public ::testing::WithParamInterface<StopRow>
{
};

// Receiving one reply before the signal proves that the request was read and its answer begun.
// Without that step the signal could win the race, and the log would have no line to check.
TEST_P(SimStopTest, StopSignalEndsItWithExitCodeZeroAndTheLogWhole)
{
    const StopRow& row = GetParam();
    ASSERT_TRUE(StartSimulator(row.arguments));
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));
    ASSERT_TRUE(peer.Receive(PROMPTLY)) << "the first reply is there before the signal";

    // In the two slow rows replies are still outstanding here, so this is a stop in the middle of
    // an answer.
    ASSERT_TRUE(m_Sim.Process().Signal(row.signal));
    EXPECT_EQ(m_Sim.Process().Wait(STOPS_WITHIN), 0);

    const auto lines = m_Sim.Log().Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The JSON parser marks text it cannot parse as discarded, so a line cut off by the stop would
    // fail here.
    EXPECT_FALSE(lines[0].is_discarded());
    EXPECT_NE(ReadTextFile(m_Sim.Directory().File("stderr.txt")).find("stopped by signal"),
              std::string::npos);
}

// RowName goes to gtest as the name generator. The names it yields must be unique within the suite
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Signals, SimStopTest,
    ::testing::Values(
        StopRow{"TermWhenIdle", SIGTERM, {"--count", "1"}},
        StopRow{"InterruptWhenIdle", SIGINT, {"--count", "1"}},
        // 100 replies 200 ms apart would take 20 s: the stop must not wait for them.
        StopRow{"TermInTheMiddleOfASlowAnswer", SIGTERM, {"--count", "100", "--reply-gap", "200"}},
        StopRow{"TermWhileTheNextReplyIsTwentySecondsAway",
                SIGTERM,
                {"--count", "2", "--reply-gap", "20000"}}),
    RowName{});

TEST_F(SimulatorTest, ReadyFileNamesTheBoundPortAndTheProcess)
{
    ASSERT_TRUE(StartSimulator({"--count", "3"}));
    const nlohmann::json& ready = m_Sim.Ready();
    // Port 0 only asks the system for a free port, so a socket that is bound has another number.
    EXPECT_NE(m_Sim.Port(), 0);
    EXPECT_EQ(ready["pid"], m_Sim.Process().Pid());
    EXPECT_EQ(ready["devices"], 3);
    EXPECT_EQ(ready["bind"], "0.0.0.0");
    EXPECT_NE(ReadTextFile(m_Sim.Directory().File("stderr.txt"))
                  .find("3 devices answering on 0.0.0.0:" + std::to_string(m_Sim.Port())),
              std::string::npos);

    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));
    EXPECT_TRUE(peer.Receive(PROMPTLY)) << "the port named is the one that answers";
}

// Silence is proved by order, not by waiting. The reset goes out after the broadcast, so once the
// reset is in the log, a broadcast that was heard would be there too. Two lines are the first
// search and the reset; a third would be the broadcast.
TEST_F(SimulatorTest, BindToLoopbackAnswersThereButHearsNoBroadcast)
{
    ASSERT_TRUE(StartSimulator({"--count", "1", "--bind", "127.0.0.1"}));
    EXPECT_EQ(m_Sim.Ready()["bind"], "127.0.0.1");
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));
    EXPECT_TRUE(peer.Receive(PROMPTLY));

    CUdpPeer broadcaster(0);
    ASSERT_TRUE(broadcaster.SendTo(SearchRequest(), ALL_ONES, m_Sim.Port()));
    ASSERT_TRUE(peer.SendTo(ResetRequest("last"), isolated::LOOPBACK, m_Sim.Port()));
    const auto last =
        m_Sim.Log().WaitFor([](const auto& line) { return line["kind"] == "reset"; }, PROMPTLY);
    ASSERT_TRUE(last);
    EXPECT_EQ(m_Sim.Log().Lines().size(), 2u) << "the broadcast is not heard on 127.0.0.1";
}

// The fixture's simulator holds the port for the whole test, so the second one can only fail to
// bind.
TEST_F(SimulatorTest, SecondSimulatorOnATakenPortFailsWithExitCodeOne)
{
    ASSERT_TRUE(StartSimulator({"--count", "1"}));
    CSimulator second;
    EXPECT_FALSE(second.Start({"--port", std::to_string(m_Sim.Port())}));
    EXPECT_EQ(second.Process().Wait(STOPS_WITHIN), 1);
    EXPECT_NE(second.Error().find("cannot bind"), std::string::npos) << second.Error();
}

struct UsageRow
{
    const char* name;
    std::vector<std::string> arguments;
    // When empty, no file is written and the arguments are passed on unchanged.
    std::string deviceFile; // written as devices.json when not empty; "@" names it in arguments
    std::string complaint;  // part of what standard error says
};

class SimUsageTest : public SimulatorTest, public ::testing::WithParamInterface<UsageRow>
{
};

// The missing ready file shows that the program gave up before it reported itself as answering.
TEST_P(SimUsageTest, BadCommandLineEndsWithCodeTwoBeforeBinding)
{
    const UsageRow& row = GetParam();
    std::vector<std::string> arguments = row.arguments;
    if (!row.deviceFile.empty())
    {
        const std::string path = m_Sim.Directory().Write("devices.json", row.deviceFile);
        // The path is known only once the file is written, which is why rows hold a placeholder.
        // Whole arguments are compared, so "@" must stand alone; inside a longer argument it would
        // stay as it is.
        std::replace(arguments.begin(), arguments.end(), std::string("@"), path);
    }
    EXPECT_FALSE(m_Sim.Start(arguments));
    EXPECT_EQ(m_Sim.Process().Wait(STOPS_WITHIN), 2);
    EXPECT_FALSE(std::filesystem::exists(m_Sim.Directory().File("ready.json")));
    const std::string errors = ReadTextFile(m_Sim.Directory().File("stderr.txt"));
    EXPECT_NE(errors.find(row.complaint), std::string::npos) << errors;
}

// Numeric rows sit just outside the limits: 65508 is one more than the 65507 bytes an IPv4 UDP
// datagram can carry (65535 less 20 for the IP header and 8 for the UDP header).
// DeviceWithHexIpaddr puts a good device first, so the complaint must name index 1, counted from
// zero. CountAndDevicesTogether uses a valid empty list, so that only the pair of options is
// wrong.
INSTANTIATE_TEST_SUITE_P(
    Usage, SimUsageTest,
    ::testing::Values(
        UsageRow{"UnknownFault", {"--fault", "bogus"}, "", "unknown fault 'bogus'"},
        UsageRow{"MissingTagWithoutTag", {"--fault", "missing-tag"}, "", "needs an element"},
        UsageRow{"MissingTagOfUnknownElement",
                 {"--fault", "missing-tag=mac"},
                 "",
                 "unknown element 'mac'"},
        UsageRow{"ArgumentToAPlainFault", {"--fault", "no-echo=1"}, "", "takes no argument"},
        UsageRow{"OversizeOfZero", {"--fault", "oversize=0"}, "", "oversize needs a byte count"},
        UsageRow{
            "OversizePastUdp", {"--fault", "oversize=65508"}, "", "oversize needs a byte count"},
        UsageRow{"NegativeCount", {"--count", "-1"}, "", "--count"},
        UsageRow{"CountPastTheLimit", {"--count", "50001"}, "", "--count"},
        UsageRow{"NegativeDelay", {"--reply-delay", "-5"}, "", "--reply-delay"},
        UsageRow{"ShortBindAddress", {"--bind", "10.77.1"}, "", "not a dotted IPv4 address"},
        UsageRow{"CountAndDevicesTogether", {"--count", "2", "--devices", "@"}, "[]", "excludes"},
        UsageRow{"MissingDeviceFile", {"--devices", "/nonexistent/devices.json"}, "", "--devices"},
        UsageRow{"DeviceFileNotJson", {"--devices", "@"}, "[{", "not valid JSON"},
        UsageRow{"DeviceFileNotAnArray", {"--devices", "@"}, "{}", "expected an array"},
        UsageRow{"DeviceWithoutIpaddr",
                 {"--devices", "@"},
                 R"([{"macaddr":"m"}])",
                 "device 0: missing \"ipaddr\""},
        UsageRow{"DeviceWithoutMacaddr",
                 {"--devices", "@"},
                 R"([{"ipaddr":"10.0.0.1"}])",
                 "device 0: missing \"macaddr\""},
        UsageRow{"DeviceWithHexIpaddr",
                 {"--devices", "@"},
                 R"([{"ipaddr":"10.0.0.1","macaddr":"m"},{"ipaddr":"c0a8010a","macaddr":"n"}])",
                 "device 1: \"ipaddr\" is not a dotted IPv4 address"},
        UsageRow{"DeviceWithTextIptype",
                 {"--devices", "@"},
                 R"([{"ipaddr":"10.0.0.1","macaddr":"m","iptype":"1"}])",
                 "\"iptype\""},
        UsageRow{"DeviceWithNumericDesc",
                 {"--devices", "@"},
                 R"([{"ipaddr":"10.0.0.1","macaddr":"m","desc":3}])",
                 "\"desc\" is not a string"},
        UsageRow{"DeviceWithUnknownFault",
                 {"--devices", "@"},
                 R"([{"ipaddr":"10.0.0.1","macaddr":"m","faults":["slow"]}])",
                 "unknown fault 'slow'"},
        UsageRow{"UnknownOption", {"--colour"}, "", "--colour"}),
    RowName{});

// Both runs end by themselves, so they are started as plain processes and not through the
// fixture's simulator.
TEST_F(SimulatorTest, VersionAndHelpGoToStandardOutputWithExitCodeZero)
{
    const CTempDir directory;
    ProcessOptions options;
    options.stdoutPath = directory.File("version.txt");
    CProcess version;
    ASSERT_TRUE(version.Start({CSimulator::ProgramPath(), "--version"}, options));
    EXPECT_EQ(version.Wait(STOPS_WITHIN), 0);
    // The whole output is compared, line end included, so one extra word on standard output fails
    // the test.
    EXPECT_EQ(ReadTextFile(options.stdoutPath), std::string("parvex-sim ") + PARVEX_VERSION + "\n");

    options.stdoutPath = directory.File("help.txt");
    CProcess help;
    ASSERT_TRUE(help.Start({CSimulator::ProgramPath(), "--help"}, options));
    EXPECT_EQ(help.Wait(STOPS_WITHIN), 0);
    const std::string text = ReadTextFile(options.stdoutPath);
    // Options, fault names and the stop signal the help must mention. A new option is checked only
    // once its word is added here.
    for (const char* word :
         {"--port", "--bind", "--devices", "--count", "--log", "--reply-delay", "--reply-gap",
          "--fault", "--ready-file", "--version", "no-zero", "oversize", "missing-tag",
          "long-value", "duplicate-address", "upper-echo", "no-echo", "foreign-first", "SIGTERM"})
        EXPECT_NE(text.find(word), std::string::npos) << word;
}
