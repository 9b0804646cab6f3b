/*
 * Checks what the simulator does with locate and reset requests for one known device. Some tests
 * use CDiscoverySocket, the program's own channel, to see how it judges the answer; others use a
 * bare UDP peer to compare the datagrams byte for byte. What was received is read back from the
 * simulator's log. That nothing was answered is shown by sending a search afterwards and finding
 * its reply next in line.
 */
#include "discovery/DiscoverySocket.h"
#include "e2e/sim/SimExamples.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "support/UdpPeer.h"

using namespace sim_examples;

namespace
{
// The simulator answers requests strictly in the order they came in. So when a search sent
// after some request is answered by the search reply first, that request was answered by
// nothing: no sleeping and hoping needed.
void ExpectNothingMoreBeforeTheSearchReply(CUdpPeer& peer, std::uint16_t port)
{
    // Must go out through the peer that sent the earlier request. Answers return to the sender's
    // port, so a fresh socket would get just the search reply and prove nothing.
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, port));
    const auto next = peer.Receive(PROMPTLY);
    // A failed ASSERT leaves only this helper; the test that called it carries on.
    ASSERT_TRUE(next) << "the simulator stopped answering";
    // The zero byte is added as a char. Adding the literal "\0" would append nothing, since a C
    // string ends at its first zero.
    EXPECT_EQ(Text(next->bytes), EXAMPLE_REPLY + '\0') << "something else came first";
}
} // namespace

// Serves the example device from a file, so its address and reply text are known in advance.
class SimWithExampleDevice : public SimulatorTest
{
protected:
    bool StartExample(std::vector<std::string> arguments = {})
    {
        const std::string path = m_Sim.Directory().Write("devices.json", EXAMPLE_FILE);
        // The vector is a copy, so the row that supplied the arguments stays unchanged.
        arguments.insert(arguments.begin(), {"--devices", path});
        return StartSimulator(arguments);
    }
};

struct ChannelLocateRow
{
    const char* name;
    std::vector<std::string> arguments;
    std::string digits;
    // False covers every answer other than Acknowledged; the test does not tell them apart.
    bool acknowledged;
};

class SimChannelLocateTest : public SimWithExampleDevice,
                             public ::testing::WithParamInterface<ChannelLocateRow>
{
};

// The log is checked in every row, because a request that no device answers must still be recorded
// as received.
TEST_P(SimChannelLocateTest, ChannelJudgesWhatTheDeviceSendsBack)
{
    const ChannelLocateRow& row = GetParam();
    ASSERT_TRUE(StartExample(row.arguments));
    CDiscoverySocket channel(m_Sim.Port());
    EXPECT_EQ(channel.SendLocateRequest(ALL_ONES, row.digits) ==
                  CDiscoverySocket::LocateAnswer::Acknowledged,
              row.acknowledged);

    const auto line =
        m_Sim.Log().WaitFor([](const auto& entry) { return entry["kind"] == "locate"; }, PROMPTLY);
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["payload"], row.digits);
    EXPECT_EQ((*line)["destination"], "255.255.255.255");
    // The lead byte, the command byte and 8 digits make 10 bytes; 502 zero bytes fill the request
    // up to 512.
    EXPECT_EQ((*line)["length"], 512);
}

// Only an exact echo that arrives first counts. With foreign-first the right echo does follow, but
// the channel has already judged by the datagram before it. The last two rows show that the digits
// are matched as text: c0a8010b is the next address up, and C0A8010A differs only in case.
INSTANTIATE_TEST_SUITE_P(
    Locate, SimChannelLocateTest,
    ::testing::Values(
        ChannelLocateRow{"EchoedByTheNamedDevice", {}, EXAMPLE_DIGITS, true},
        ChannelLocateRow{"NoEcho", {"--fault", "no-echo"}, EXAMPLE_DIGITS, false},
        ChannelLocateRow{
            "EchoWithUpperCaseDigits", {"--fault", "upper-echo"}, EXAMPLE_DIGITS, false},
        ChannelLocateRow{
            "ForeignDatagramBeforeTheEcho", {"--fault", "foreign-first"}, EXAMPLE_DIGITS, false},
        ChannelLocateRow{"AnotherAddressNamed", {}, "c0a8010b", false},
        ChannelLocateRow{"UpperCaseRequestNamesNoDevice", {}, "C0A8010A", false}),
    RowName{});

struct WireLocateRow
{
    const char* name;
    std::vector<std::string> arguments;
    std::string request;
    std::vector<std::string> answer; // every datagram that comes back, in order
};

class SimWireLocateTest : public SimWithExampleDevice,
                          public ::testing::WithParamInterface<WireLocateRow>
{
};

TEST_P(SimWireLocateTest, DeviceSendsBackExactlyThis)
{
    const WireLocateRow& row = GetParam();
    ASSERT_TRUE(StartExample(row.arguments));
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(row.request, isolated::LOOPBACK, m_Sim.Port()));
    // An empty answer skips the loop and leaves only the check that nothing came.
    for (std::size_t index = 0; index < row.answer.size(); ++index)
    {
        const auto datagram = peer.Receive(PROMPTLY);
        ASSERT_TRUE(datagram) << "datagram " << index;
        EXPECT_EQ(Text(datagram->bytes), row.answer[index]) << "datagram " << index;
        EXPECT_EQ(datagram->fromPort, m_Sim.Port());
    }
    ExpectNothingMoreBeforeTheSearchReply(peer, m_Sim.Port());
}

// The short request has 10 bytes and must come back with 10, not padded to 512. The row with a
// tail sends nine digits, so a device that compared only the first eight would wrongly answer.
INSTANTIATE_TEST_SUITE_P(
    Locate, SimWireLocateTest,
    ::testing::Values(
        WireLocateRow{"EchoIsTheRequestAsReceived",
                      {},
                      LocateRequest(EXAMPLE_DIGITS),
                      {LocateRequest(EXAMPLE_DIGITS)}},
        WireLocateRow{"ShortRequestIsEchoedAtItsOwnLength",
                      {},
                      std::string("\xFF\x02") + EXAMPLE_DIGITS,
                      {std::string("\xFF\x02") + EXAMPLE_DIGITS}},
        WireLocateRow{"UpperCaseEcho",
                      {"--fault", "upper-echo"},
                      LocateRequest(EXAMPLE_DIGITS),
                      {LocateRequest("C0A8010A")}},
        WireLocateRow{"ForeignFirstIsTheSearchReplyThenTheEcho",
                      {"--fault", "foreign-first"},
                      LocateRequest(EXAMPLE_DIGITS),
                      {EXAMPLE_REPLY + '\0', LocateRequest(EXAMPLE_DIGITS)}},
        WireLocateRow{"NoEcho", {"--fault", "no-echo"}, LocateRequest(EXAMPLE_DIGITS), {}},
        WireLocateRow{"AnotherAddressGetsNothing", {}, LocateRequest("c0a8010b"), {}},
        WireLocateRow{"DigitsWithATailNameNoDevice", {}, LocateRequest("c0a8010a0"), {}},
        WireLocateRow{"BothDevicesOfADuplicateAddressEcho",
                      {"--fault", "duplicate-address"},
                      LocateRequest(EXAMPLE_DIGITS),
                      {LocateRequest(EXAMPLE_DIGITS), LocateRequest(EXAMPLE_DIGITS)}}),
    RowName{});

struct ResetRow
{
    const char* name;
    // Free text to the simulator; the rows include an empty one and one of 25 characters that is
    // no MAC at all.
    std::string mac;
};

class SimResetTest : public SimWithExampleDevice, public ::testing::WithParamInterface<ResetRow>
{
};

TEST_P(SimResetTest, ResetIsLoggedWithItsMacAndAnsweredByNothing)
{
    const ResetRow& row = GetParam();
    ASSERT_TRUE(StartExample());
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendReset(ALL_ONES, row.mac));

    const auto line =
        m_Sim.Log().WaitFor([](const auto& entry) { return entry["kind"] == "reset"; }, PROMPTLY);
    ASSERT_TRUE(line);
    EXPECT_EQ((*line)["payload"], row.mac);
    // The hex holds the 6 bytes of lead byte and word plus the MAC text. The zero padding is left
    // out, although the length still counts it.
    EXPECT_EQ((*line)["hex"], Hex("\xFFRESET" + row.mac));
    EXPECT_EQ((*line)["length"], 512);
    EXPECT_EQ((*line)["destination"], "255.255.255.255");

    // The reset is repeated from a bare peer, since an answer would go to the port that sent it
    // and this peer can see whatever arrives there.
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(ResetRequest(row.mac), isolated::LOOPBACK, m_Sim.Port()));
    ExpectNothingMoreBeforeTheSearchReply(peer, m_Sim.Port());
    EXPECT_TRUE(m_Sim.Process().IsRunning()) << "a reset leaves the simulator running";
}

INSTANTIATE_TEST_SUITE_P(Reset, SimResetTest,
                         ::testing::Values(ResetRow{"KnownDevice", EXAMPLE_MAC},
                                           ResetRow{"UnknownMac", "00:00:00:00:00:00"},
                                           ResetRow{"LongestMacText", "0123456789abcdefghijklmno"},
                                           ResetRow{"EmptyMacText", ""}),
                         RowName{});
