/*
 * Checks the log the simulator keeps, in which each datagram received becomes one JSON object on a
 * line of its own. A UDP peer sends chosen bytes, and the test waits for the lines to appear and
 * compares their members. Apart from the last test, the simulator runs with no devices, so replies
 * play no part. The last test starts the program by hand to see the log on standard output.
 */
#include "e2e/sim/SimExamples.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "support/UdpPeer.h"

#include <chrono>
#include <filesystem>
#include <thread>

using namespace sim_examples;

namespace
{
// Uses the system clock because the result is compared with a time written by another process; a
// steady clock has no agreed starting point.
double SecondsSinceEpoch()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

struct LogRow
{
    const char* name;
    std::string datagram;
    std::string kind;
    // The text between the command and the first zero byte; empty for a search and for unknown
    // datagrams.
    std::string payload;
    // The bytes up to the last one that is not zero. Zeros in between are kept.
    std::string hex;
};

class SimLogLineTest : public SimulatorTest, public ::testing::WithParamInterface<LogRow>
{
};

TEST_P(SimLogLineTest, DatagramIsLoggedAsOneJsonLine)
{
    const LogRow& row = GetParam();
    ASSERT_TRUE(StartSimulator({"--count", "0"}));
    CUdpPeer peer;
    const double before = SecondsSinceEpoch();
    ASSERT_TRUE(peer.SendTo(row.datagram, isolated::LOOPBACK, m_Sim.Port()));

    const auto lines = m_Sim.Log().WaitForLines(1, PROMPTLY);
    const double after = SecondsSinceEpoch();
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json& line = lines[0];
    // Reading members of a const JSON value by name requires an object, so this must hold before
    // the lines below.
    ASSERT_TRUE(line.is_object()) << "not a JSON object";
    // An exact count: a member added to the log line fails here until the test learns about it.
    EXPECT_EQ(line.size(), 7u) << line.dump();
    ASSERT_TRUE(line["time"].is_number_float());
    // One second of slack on either side allows for rounding and small clock steps.
    EXPECT_GE(line["time"].get<double>(), before - 1.0);
    EXPECT_LE(line["time"].get<double>(), after + 1.0);
    EXPECT_EQ(line["source"], "127.0.0.1:" + std::to_string(peer.Port()));
    EXPECT_EQ(line["destination"], "127.0.0.1");
    // The full size received, trailing zeros included, unlike the hex.
    EXPECT_EQ(line["length"], row.datagram.size());
    EXPECT_EQ(line["kind"], row.kind);
    EXPECT_EQ(line["payload"], row.payload);
    EXPECT_EQ(line["hex"], row.hex);
}

// Datagrams with inner zero bytes are built with an explicit length, since a plain literal would
// end at the first one. "\xFFRESETab\0cd" has 6 + 2 + 1 + 2 = 11 bytes: the payload stops at "ab",
// while the hex runs on through 00 to "cd". In UnknownCommand only the last of the two zeros is
// dropped, which gives ff030007.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SimLogLineTest,
    ::testing::Values(
        LogRow{"Search", SearchRequest(), "search", "", "ff01"},
        LogRow{"SearchOfTwoBytes", "\xFF\x01", "search", "", "ff01"},
        LogRow{"Reset", ResetRequest(EXAMPLE_MAC), "reset", EXAMPLE_MAC,
               "ff5245534554" + Hex(EXAMPLE_MAC)},
        LogRow{"ResetPayloadEndsAtTheFirstZeroByte", std::string("\xFFRESETab\0cd", 11), "reset",
               "ab", "ff52455345546162006364"},
        LogRow{"Locate", LocateRequest(EXAMPLE_DIGITS), "locate", EXAMPLE_DIGITS,
               "ff02" + Hex(EXAMPLE_DIGITS)},
        LogRow{"WrongLeadByte", std::string("\x01\x02\0\0", 4), "unknown", "", "0102"},
        LogRow{"UnknownCommand", std::string("\xFF\x03\0\x07\0", 5), "unknown", "", "ff030007"},
        LogRow{"LeadByteAlone", "\xFF", "unknown", "", "ff"},
        LogRow{"ResetWordCutShort", "\xFFRESE", "unknown", "", "ff52455345"},
        LogRow{"AllZeros", std::string(512, '\0'), "unknown", "", ""},
        LogRow{"Empty", "", "unknown", "", ""},
        LogRow{"LargerThanARequest", Padded("\xFF\x01", 9000, 'x'), "search", "",
               "ff01" + Hex(std::string(8998, 'x'))}),
    RowName{});

// The datagrams are sent without waiting in between, and each carries its number. A lost, doubled
// or swapped line therefore shows as a wrong count or a wrong payload.
TEST_F(SimulatorTest, EveryDatagramGetsExactlyOneLineInArrivalOrder)
{
    constexpr int DATAGRAMS = 300;
    ASSERT_TRUE(StartSimulator({"--count", "0"}));
    CUdpPeer peer;
    for (int index = 0; index < DATAGRAMS; ++index)
        ASSERT_TRUE(peer.SendTo(ResetRequest("mac-" + std::to_string(index)), isolated::LOOPBACK,
                                m_Sim.Port()));
    const auto lines = m_Sim.Log().WaitForLines(DATAGRAMS, PROMPTLY);
    // Must stop the test on a short log, because the loop below indexes up to the last expected
    // line.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(DATAGRAMS));
    for (int index = 0; index < DATAGRAMS; ++index)
    {
        ASSERT_FALSE(lines[index].is_discarded()) << "line " << index;
        EXPECT_EQ(lines[index]["payload"], "mac-" + std::to_string(index));
    }
}

// The payload is not compared: JSON text is Unicode, and these bytes are not valid UTF-8. The hex
// is what keeps them exactly, here e9 ff 80 7a after the reset word.
TEST_F(SimulatorTest, BytesThatAreNotUtf8StillMakeAJsonLineAndShowExactlyInHex)
{
    ASSERT_TRUE(StartSimulator({"--count", "0"}));
    CUdpPeer peer;
    const std::string mac = "\xE9\xFF\x80z";
    ASSERT_TRUE(peer.SendTo(ResetRequest(mac), isolated::LOOPBACK, m_Sim.Port()));
    const auto lines = m_Sim.Log().WaitForLines(1, PROMPTLY);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_FALSE(lines[0].is_discarded());
    EXPECT_EQ(lines[0]["kind"], "reset");
    EXPECT_EQ(lines[0]["hex"], "ff5245534554e9ff807a");
}

// The default log is standard output; CSimulator always names a file, so this runs the program
// by hand.
TEST_F(SimulatorTest, LogGoesToStandardOutputByDefault)
{
    const CTempDir directory;
    const std::string ready = directory.File("ready.json");
    CProcess sim;
    ProcessOptions options;
    options.stdoutPath = directory.File("stdout.txt");
    options.stderrPath = directory.File("stderr.txt");
    ASSERT_TRUE(sim.Start(
        {CSimulator::ProgramPath(), "--port", "0", "--count", "1", "--ready-file", ready}, options))
        << sim.Error();
    const auto deadline = std::chrono::steady_clock::now() + PROMPTLY;
    // Nothing else waits for the program here, so its ready file is polled for. If it does not
    // appear in time, the check on "port" below fails and prints standard error.
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // With exceptions turned off, bad or empty text gives a discarded value, in which contains()
    // finds nothing.
    const nlohmann::json readyFile = nlohmann::json::parse(ReadTextFile(ready), nullptr, false);
    ASSERT_TRUE(readyFile.contains("port")) << ReadTextFile(options.stderrPath);

    CUdpPeer peer;
    // The program was started with port 0, so only the ready file tells which port it got.
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, readyFile["port"].get<int>()));
    ASSERT_TRUE(peer.Receive(PROMPTLY));
    const CJsonLinesLog log(options.stdoutPath);
    // The simulator is still running, so the line has to reach the file without the flush that
    // comes with an exit.
    const auto lines = log.WaitForLines(1, PROMPTLY);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "search");
    EXPECT_EQ(sim.Stop(5000ms), 0);
}
