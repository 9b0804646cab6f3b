/*
 * Sends searches to the simulator and checks which devices reply, with what bytes, in what order
 * and after what delay. A bare UDP peer is used where the exact datagram matters, and
 * CDiscoverySocket where the question is what the program's channel makes of it; ReadReplies then
 * gathers the records until the channel reports an end. Tables cover the reply faults, duplicate
 * addresses, pacing and destinations. The last tests give devices their own destinations and
 * change the device file while the simulator runs.
 */
#include "discovery/DiscoverySocket.h"
#include "e2e/sim/SimExamples.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "support/UdpPeer.h"

#include <chrono>
#include <iostream>
#include <set>
#include <thread>

using namespace sim_examples;

namespace
{
using Clock = std::chrono::steady_clock;

// Reads one search's replies through the program's channel until it reports anything but 1.
struct SearchResult
{
    std::vector<Device_Description> devices;
    // Stays 1 when the limit stopped the reading, so a test that expects 0 also proves that no
    // further reply was waiting.
    int end = 1; // the result that ended the reading
};

// Callers pass a limit above the number of replies they expect. A surplus reply then shows up in
// the count, while a simulator that kept sending could not hold the test forever.
SearchResult ReadReplies(CDiscoverySocket& channel, std::size_t limit)
{
    SearchResult result;
    Device_Description record;
    // The limit is tested first, so no reply is taken from the socket and then dropped.
    while (result.devices.size() < limit && (result.end = channel.Receive(record)) == 1)
        result.devices.push_back(record);
    return result;
}

// The example's desc stretched to 80 characters by a counting tail.
constexpr std::string_view LONG_DESC =
    "Press line 323456789012345678901234567890123456789012345678901234567890123456789";
static_assert(LONG_DESC.size() == 80);

// Cuts whole elements out of the reply, from the opening tag to the end of the closing one: for
// "sn" that is <sn>A17-22</sn>, 4 + 6 + 5 = 15 bytes. Each tag must be present, since erase throws
// when the opening tag is not found.
std::string ElementsWithout(const std::string& reply, const std::vector<std::string>& tags)
{
    std::string text = reply;
    for (const std::string& tag : tags)
    {
        const std::size_t open = text.find("<" + tag + ">");
        const std::string close = "</" + tag + ">";
        text.erase(open, text.find(close) + close.size() - open);
    }
    return text;
}

// Joins the reply up to the end of the opening tag, the new value, and the rest from the closing
// tag on. The tag must occur in the reply; the other elements keep their bytes.
std::string WithValue(const std::string& reply, const std::string& tag, const std::string& value)
{
    const std::string open = "<" + tag + ">";
    const std::size_t begin = reply.find(open) + open.size();
    return reply.substr(0, begin) + value + reply.substr(reply.find("</" + tag + ">"));
}
} // namespace

class SimSearchTest : public SimulatorTest
{
protected:
    // Takes the content of a device file, not its path. The file stays in the simulator's
    // directory under the name devices.json, which the reload test relies on to overwrite it.
    bool StartWithDevices(const std::string& file, std::vector<std::string> arguments = {})
    {
        const std::string path = m_Sim.Directory().Write("devices.json", file);
        arguments.insert(arguments.begin(), {"--devices", path});
        return StartSimulator(arguments);
    }
};

TEST_F(SimSearchTest, ThreeGeneratedDevicesAnswerOneSearchOnceEach)
{
    ASSERT_TRUE(StartSimulator({"--count", "3"}));
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendSearch(ALL_ONES));

    const SearchResult result = ReadReplies(channel, 10);
    ASSERT_EQ(result.devices.size(), 3u);
    EXPECT_EQ(result.end, 0) << "after the third reply the wait passes without one";

    // Sets drop repeats, so three entries in each mean that no two devices share an address or a
    // MAC.
    std::set<std::uint32_t> addresses;
    std::set<std::string> macs;
    std::set<std::int32_t> kinds;
    for (const Device_Description& device : result.devices)
    {
        addresses.insert(device.ipaddr);
        macs.insert(device.macaddr);
        kinds.insert(device.kind);
        EXPECT_FALSE(device.desc.empty());
        EXPECT_FALSE(device.sn.empty());
        EXPECT_EQ(device.netmask, 0xFFFFFF00u);
    }
    EXPECT_EQ(addresses.size(), 3u);
    EXPECT_EQ(macs.size(), 3u);
    // Three devices and three different kinds: each kind occurs exactly once.
    EXPECT_EQ(kinds,
              (std::set<std::int32_t>{DEVICE_KIND_OTHER, DEVICE_KIND_T5, DEVICE_KIND_CORVANE}))
        << "a generated site mixes TSQ, Corvane and another type";

    // The log records what was received, so one search makes one line however many devices answer
    // it.
    const auto lines = m_Sim.Log().WaitForLines(1, PROMPTLY);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["kind"], "search");
}

TEST_F(SimSearchTest, ReplyIsTheDeviceTextEndedByOneZeroByteSentFromTheSimulatorPort)
{
    ASSERT_TRUE(StartWithDevices(EXAMPLE_FILE));
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));
    const auto reply = peer.Receive(PROMPTLY);
    ASSERT_TRUE(reply);
    EXPECT_EQ(Text(reply->bytes), EXAMPLE_REPLY + '\0');
    EXPECT_EQ(reply->fromPort, m_Sim.Port());

    // The same reply read by the program's own channel must give the example record, which ties
    // the expected text to the expected fields.
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendSearch(isolated::LOOPBACK));
    Device_Description record;
    ASSERT_EQ(channel.Receive(record), 1);
    EXPECT_EQ(record, ExampleRecord());
}

TEST_F(SimSearchTest, DeviceFileTextsGoOutByteForByteAndOptionalFieldsHaveDefaults)
{
    // \u00e9 is read as its UTF-8 bytes; netmask, gateway, iptype and the texts may be left out.
    const std::string file = "[" + EXAMPLE_DEVICE +
                             R"(,{"ipaddr":"10.0.0.1","macaddr":"AA-BB","desc":"Caf\u00e9 <2>",)"
                             R"("sn":"x\"y"},{"ipaddr":"10.0.0.2","macaddr":"m"}])";
    ASSERT_TRUE(StartWithDevices(file));
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));

    // Replies come in the order of the file. The second and third devices show the defaults:
    // netmask ffffff00, gateway 00000000, iptype 1, and an empty element for each text left out.
    // The angle brackets and the quote in the second go out as they are, with no escaping.
    const std::vector<std::string> expected = {
        EXAMPLE_REPLY + '\0',
        std::string("<ipaddr>0a000001</ipaddr><netmask>ffffff00</netmask><gateway>00000000"
                    "</gateway><iptype>1</iptype><macaddr>AA-BB</macaddr><desc>Caf\xC3\xA9 <2>"
                    "</desc><type></type><sn>x\"y</sn>") +
            '\0',
        std::string("<ipaddr>0a000002</ipaddr><netmask>ffffff00</netmask><gateway>00000000"
                    "</gateway><iptype>1</iptype><macaddr>m</macaddr><desc></desc><type></type>"
                    "<sn></sn>") +
            '\0',
    };
    for (std::size_t index = 0; index < expected.size(); ++index)
    {
        const auto reply = peer.Receive(PROMPTLY);
        ASSERT_TRUE(reply) << "reply " << index;
        EXPECT_EQ(Text(reply->bytes), expected[index]) << "reply " << index;
    }
}

// One combination of faults and the datagram it must produce for the example device.
struct ReplyShapeRow
{
    const char* name;
    std::vector<std::string> arguments;
    std::string expected; // the whole datagram
};

class SimReplyShapeTest : public SimSearchTest, public ::testing::WithParamInterface<ReplyShapeRow>
{
};

TEST_P(SimReplyShapeTest, FaultShapesTheReplyDatagram)
{
    const ReplyShapeRow& row = GetParam();
    ASSERT_TRUE(StartWithDevices(EXAMPLE_FILE, row.arguments));
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));
    const auto reply = peer.Receive(PROMPTLY);
    ASSERT_TRUE(reply);
    // Compared on its own because strings that differ only in trailing zero bytes are hard to tell
    // apart in a failure message.
    EXPECT_EQ(reply->bytes.size(), row.expected.size());
    EXPECT_EQ(Text(reply->bytes), row.expected);
}

// The plain reply has 189 characters, 190 bytes with its zero. Oversize pads the text to 600
// bytes, or to the length given; the padding is zero bytes, or blanks when no-zero is also set.
// Long-value stretches a value to 80 characters: desc grows by 68, ipaddr gets 72 zeros before its
// 8 digits and so keeps its numeric value. Repeated fault options add up, as the row with two
// missing tags shows.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimReplyShapeTest,
    ::testing::Values(
        ReplyShapeRow{"NoFault", {}, EXAMPLE_REPLY + '\0'},
        ReplyShapeRow{"NoZeroByte", {"--fault", "no-zero"}, EXAMPLE_REPLY},
        ReplyShapeRow{"OversizeIs600Bytes", {"--fault", "oversize"}, Padded(EXAMPLE_REPLY, 600)},
        ReplyShapeRow{
            "OversizeOfChosenLength", {"--fault", "oversize=700"}, Padded(EXAMPLE_REPLY, 700)},
        ReplyShapeRow{"OversizeWithoutZeroByteIsPaddedWithBlanks",
                      {"--fault", "oversize", "--fault", "no-zero"},
                      Padded(EXAMPLE_REPLY, 600, ' ')},
        ReplyShapeRow{"MissingDesc",
                      {"--fault", "missing-tag=desc"},
                      ElementsWithout(EXAMPLE_REPLY, {"desc"}) + '\0'},
        ReplyShapeRow{"MissingIpaddrAndSn",
                      {"--fault", "missing-tag=ipaddr", "--fault", "missing-tag=sn"},
                      ElementsWithout(EXAMPLE_REPLY, {"ipaddr", "sn"}) + '\0'},
        ReplyShapeRow{"LongDescOf80Characters",
                      {"--fault", "long-value"},
                      WithValue(EXAMPLE_REPLY, "desc", std::string(LONG_DESC)) + '\0'},
        ReplyShapeRow{"LongIpaddrGrowsByLeadingZeros",
                      {"--fault", "long-value=ipaddr"},
                      WithValue(EXAMPLE_REPLY, "ipaddr", std::string(72, '0') + EXAMPLE_DIGITS) +
                          '\0'}),
    RowName{});

// The faulty device comes second, next to a plain one. The first reply must keep its zero byte and
// its desc, while the second lacks both.
TEST_F(SimSearchTest, DeviceFileFaultsApplyToTheirDeviceOnly)
{
    const std::string file = "[" + EXAMPLE_DEVICE +
                             R"(,{"ipaddr":"10.0.0.1","macaddr":"m1","desc":"d","type":"TSQ",)"
                             R"("sn":"s","faults":["missing-tag=desc","no-zero"]}])";
    ASSERT_TRUE(StartWithDevices(file));
    CUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(SearchRequest(), isolated::LOOPBACK, m_Sim.Port()));
    const auto first = peer.Receive(PROMPTLY);
    const auto second = peer.Receive(PROMPTLY);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Text(first->bytes), EXAMPLE_REPLY + '\0');
    EXPECT_EQ(Text(second->bytes), "<ipaddr>0a000001</ipaddr><netmask>ffffff00</netmask>"
                                   "<gateway>00000000</gateway><iptype>1</iptype><macaddr>m1"
                                   "</macaddr><type>TSQ</type><sn>s</sn>");
}

struct DuplicateRow
{
    const char* name;
    // Text, because it is passed on as a command line argument.
    std::string count;
    // Must be at least 2, since the test compares the first two records.
    std::size_t replies;
};

class SimDuplicateAddressTest : public SimSearchTest,
                                public ::testing::WithParamInterface<DuplicateRow>
{
};

TEST_P(SimDuplicateAddressTest, TwoDevicesShareOneAddressUnderTwoMacs)
{
    const DuplicateRow& row = GetParam();
    ASSERT_TRUE(StartSimulator({"--count", row.count, "--fault", "duplicate-address"}));
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendSearch(isolated::LOOPBACK));
    const SearchResult result = ReadReplies(channel, 10);
    // Stops the test when replies are missing; the lines below index the first two records.
    ASSERT_EQ(result.devices.size(), row.replies);
    EXPECT_EQ(result.end, 0);
    EXPECT_EQ(result.devices[0].ipaddr, result.devices[1].ipaddr);
    EXPECT_NE(result.devices[0].macaddr, result.devices[1].macaddr);
    EXPECT_EQ(result.devices[0].macaddr.size(), result.devices[1].macaddr.size());
    // Only the first two may share an address; devices after them keep their own.
    for (std::size_t index = 2; index < result.devices.size(); ++index)
        EXPECT_NE(result.devices[index].ipaddr, result.devices[0].ipaddr) << "device " << index;
}

// With three devices the second takes over the first one's address, so there are still 3 replies.
// A single device has no second to change, so one is added and 2 replies come.
INSTANTIATE_TEST_SUITE_P(Sites, SimDuplicateAddressTest,
                         ::testing::Values(DuplicateRow{"SecondOfThreeTakesTheFirstAddress", "3",
                                                        3},
                                           DuplicateRow{"SingleDeviceGetsATwin", "1", 2}),
                         RowName{});

// An oversized datagram must not look like a broken socket, or one faulty device would end the
// reading for all the others.
TEST_F(SimSearchTest, OversizedReplyIsPassedOverByTheChannel)
{
    ASSERT_TRUE(StartSimulator({"--count", "1", "--fault", "oversize"}));
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendSearch(ALL_ONES));
    Device_Description record;
    // The same result as a wait in which nothing came.
    EXPECT_EQ(channel.Receive(record), 0) << "junk, not a failed read";
    // Nothing of the rejected datagram may end up in the caller's record.
    EXPECT_EQ(record, Device_Description{});
    EXPECT_EQ(channel.PassedOverCount(), 1);
}

// Checks that the channel loses nothing when replies come faster than they are read. UDP does not
// resend, so a datagram that finds the receive buffer full is gone.
TEST_F(SimSearchTest, LargeBurstOfRepliesArrivesWhole)
{
#ifdef _WIN32
    // Under wine the socket reports the 16 MiB asked for, but the host caps its real buffer at
    // net.core.rmem_max (4 MiB here, about 6,900 replies), and wine's socket calls are slow
    // enough that a reader on a loaded machine can fall that far behind. A burst the real
    // buffer holds keeps the test about the Windows receive path, not about wine's speed.
    constexpr std::size_t DEVICES = 5000;
#else
    // At the roughly 600 bytes of buffer a reply that the figures above imply, a reader that
    // stalls completely would need about 6 MB.
    constexpr std::size_t DEVICES = 10000;
#endif
    // A gap of 0 sends the replies back to back, so they pile up in the receive buffer.
    ASSERT_TRUE(StartSimulator({"--count", std::to_string(DEVICES), "--reply-gap", "0"}));
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendSearch(ALL_ONES));
    const auto start = Clock::now();
    // One above the expected number leaves room to notice a surplus reply, and makes the reading
    // run on to the empty wait that sets the end to 0.
    const SearchResult result = ReadReplies(channel, DEVICES + 1);
    const std::chrono::duration<double> elapsed = Clock::now() - start;

    // Does not stop the test, so the end result and the timing are still reported after a loss.
    EXPECT_EQ(result.devices.size(), DEVICES)
        << "the channel was granted " << channel.GrantedReceiveBuffer() << " bytes of buffer";
    EXPECT_EQ(result.end, 0);
    std::set<std::uint32_t> addresses;
    std::set<std::string> macs;
    for (const Device_Description& device : result.devices)
    {
        addresses.insert(device.ipaddr);
        macs.insert(device.macaddr);
    }
    // Compared with the number received, not with DEVICES, so that lost replies are not reported a
    // second time as repeated ones.
    EXPECT_EQ(addresses.size(), result.devices.size());
    EXPECT_EQ(macs.size(), result.devices.size());
    // Includes the closing 2-second wait; a figure to read, not a pass mark.
    std::cout << "[ figure ] " << result.devices.size() << " replies read in " << elapsed.count()
              << " s, the last wait of 2 s included\n";
}

// A delay or gap set on the simulator and the results a reader must see from it.
struct PacingRow
{
    const char* name;
    std::vector<std::string> arguments;
    std::vector<int> results;        // what Receive returns, call by call
    std::chrono::milliseconds least; // the last reply cannot have come sooner than this
};

class SimPacingTest : public SimSearchTest, public ::testing::WithParamInterface<PacingRow>
{
};

TEST_P(SimPacingTest, DelayAndGapDecideWhatTheTwoSecondWaitCatches)
{
    const PacingRow& row = GetParam();
    ASSERT_TRUE(StartSimulator(row.arguments));
    CDiscoverySocket channel(m_Sim.Port());
    // Taken before the search is sent, so the measured time cannot come out shorter than the real
    // one.
    const auto sent = Clock::now();
    ASSERT_TRUE(channel.SendSearch(ALL_ONES));
    Device_Description record;
    // Without a reply the difference stays zero, which fits the row that expects none and asks for
    // 0ms.
    auto lastReply = sent;
    for (std::size_t call = 0; call < row.results.size(); ++call)
    {
        const int result = channel.Receive(record);
        ASSERT_EQ(result, row.results[call]) << "call " << call;
        if (result == 1)
            lastReply = Clock::now();
    }
    EXPECT_GE(lastReply - sent, row.least);
}

// The wait is 2000 ms, so 600 falls inside it and 2600 outside. With gaps of 300, the third reply
// is due 600 ms after the first. Where a least time is asked for, it is 500 ms, 100 below the
// nominal time. In GapPastTheWait the first reply comes at once and the second is too late for the
// next call.
INSTANTIATE_TEST_SUITE_P(
    Pacing, SimPacingTest,
    ::testing::Values(
        PacingRow{"DelayWithinTheWait", {"--count", "1", "--reply-delay", "600"}, {1, 0}, 500ms},
        PacingRow{"DelayPastTheWait", {"--count", "1", "--reply-delay", "2600"}, {0}, 0ms},
        PacingRow{"GapsWithinTheWait", {"--count", "3", "--reply-gap", "300"}, {1, 1, 1, 0}, 500ms},
        PacingRow{"GapPastTheWait", {"--count", "2", "--reply-gap", "2600"}, {1, 0}, 0ms}),
    RowName{});

struct DestinationRow
{
    const char* name;
    std::uint32_t destination;
    std::uint32_t source; // the address the request leaves from
};

class SimDestinationTest : public SimulatorTest,
                           public ::testing::WithParamInterface<DestinationRow>
{
};

// The simulator listens on one socket for all destinations, so the log must take the address from
// the datagram and not from its own binding. Each row also checks that a reply finds its way back.
TEST_P(SimDestinationTest, LogNamesTheAddressTheSearchWasSentTo)
{
    const DestinationRow& row = GetParam();
    ASSERT_TRUE(StartSimulator({"--count", "1"}));
    CDiscoverySocket channel(m_Sim.Port());
    ASSERT_TRUE(channel.SendSearch(row.destination));
    Device_Description record;
    EXPECT_EQ(channel.Receive(record), 1) << "the reply goes back to the request's source";

    const auto lines = m_Sim.Log().WaitForLines(1, PROMPTLY);
    ASSERT_EQ(lines.size(), 1u);
    const nlohmann::json& line = lines[0];
    EXPECT_EQ(line["destination"], Dotted(row.destination));
    EXPECT_EQ(line["source"].get<std::string>().rfind(Dotted(row.source) + ":", 0), 0u)
        << line["source"];
    EXPECT_EQ(line["kind"], "search");
    EXPECT_EQ(line["length"], 512);
    EXPECT_EQ(line["payload"], "");
    EXPECT_EQ(line["hex"], "ff01");
}

// The source follows the route: a search to loopback leaves from loopback, the others leave from
// the host's own address.
INSTANTIATE_TEST_SUITE_P(
    Destinations, SimDestinationTest,
    ::testing::Values(
        DestinationRow{"LimitedBroadcast", ALL_ONES, isolated::HOST_ADDRESS},
        DestinationRow{"SubnetBroadcast", isolated::SUBNET_BROADCAST, isolated::HOST_ADDRESS},
        DestinationRow{"OwnVethAddress", isolated::HOST_ADDRESS, isolated::HOST_ADDRESS},
        DestinationRow{"Loopback", isolated::LOOPBACK, isolated::LOOPBACK}),
    RowName{});

// A device that hears only its own subnet's broadcast stays silent to the others, as one
// behind another network card would; texts marked Latin-1 go out one byte a letter.
TEST_F(SimSearchTest, DeviceAnswersOnlyTheDestinationsItHearsWithLatin1Texts)
{
    // The two devices share no destination, so each search below has exactly one that may answer.
    // The first is marked as Latin-1, the second is left with the default of UTF-8.
    ASSERT_TRUE(StartWithDevices(R"([
      {"ipaddr": "10.77.0.50", "macaddr": "02:dd:00:00:00:01", "type": "TSQ",
       "desc": "caf\u00e9 \u00ff", "latin1": true, "answers_to": ["10.77.0.255"]},
      {"ipaddr": "10.77.0.51", "macaddr": "02:dd:00:00:00:02", "type": "TSQ",
       "desc": "caf\u00e9", "answers_to": ["255.255.255.255", "127.0.0.1"]}
    ])"));
    const struct
    {
        const char* name;
        std::uint32_t destination;
        std::vector<std::string> descs; // of the devices that answer
    } rows[] = {
        {"all_ones", ALL_ONES, {"caf\xc3\xa9"}},
        {"subnet", isolated::SUBNET_BROADCAST, {"caf\xe9 \xff"}},
        {"loopback", isolated::LOOPBACK, {"caf\xc3\xa9"}},
    };
    for (const auto& row : rows)
    {
        // A new channel for each row, so that a late reply to one search cannot be counted for the
        // next.
        CDiscoverySocket channel(m_Sim.Port());
        ASSERT_TRUE(channel.SendSearch(row.destination)) << row.name;
        const SearchResult result = ReadReplies(channel, 10);
        EXPECT_EQ(result.end, 0) << row.name;
        std::vector<std::string> descs;
        for (const auto& device : result.devices)
            descs.push_back(device.desc);
        EXPECT_EQ(descs, row.descs) << row.name;
    }
    // The euro sign has no one-byte form here, so the simulator must refuse to start and say why,
    // instead of sending some other character.
    CSimulator refused;
    const std::string euro = m_Sim.Directory().Write(
        "euro.json", R"([{"ipaddr": "10.77.0.52", "macaddr": "x", "latin1": true,
                          "desc": "\u20ac"}])");
    EXPECT_FALSE(refused.Start({"--devices", euro}));
    EXPECT_NE(refused.Error().find("beyond U+00FF for Latin-1"), std::string::npos)
        << refused.Error();
}

// The devices change during a run when the simulator is told to read its file again; a file
// that cannot be read leaves the devices as they were.
TEST_F(SimSearchTest, ReloadAnswersWithTheDevicesOfTheFileAsItIsNow)
{
    const std::string one = R"([{"ipaddr": "10.77.0.40", "macaddr": "02:cc:00:00:00:01",
                                 "desc": "before"}])";
    ASSERT_TRUE(StartWithDevices(one));
    // The simulator's word that a reload failed, once there are `count` of them.
    const auto reloadFailures = [this](std::size_t count)
    {
        // A failed reload is reported only in standard error, so the file is read again every 10
        // ms for up to 5 s.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        std::string said;
        while (Clock::now() < deadline)
        {
            said = ReadTextFile(m_Sim.Directory().File("stderr.txt"));
            std::size_t found = 0;
            for (auto at = said.find("reload failed"); at != std::string::npos;
                 at = said.find("reload failed", at + 1))
                ++found;
            // The file keeps the reports of the whole run, so the second failure is there only
            // when two are found.
            if (found >= count)
                return said;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // An empty result means the time ran out; the caller turns it into a failure.
        return std::string();
    };
    // The rows build on each other and must keep their order: the failed reloads expect "after"
    // and "new", which the first row brought in. The last row shows that an empty list is valid
    // and removes the devices, unlike a file that cannot be read.
    const struct
    {
        const char* name;
        std::string file;
        const char* says;               // the failed reload's words; nullptr: it reloads
        std::vector<std::string> descs; // of the replies to a search after the reload
    } rows[] = {
        {"changed_and_added",
         R"([{"ipaddr": "10.77.0.40", "macaddr": "02:cc:00:00:00:01", "desc": "after"},
             {"ipaddr": "10.77.0.41", "macaddr": "02:cc:00:00:00:02", "desc": "new"}])",
         nullptr,
         {"after", "new"}},
        {"not_json_keeps_the_last", "[{", "not valid JSON", {"after", "new"}},
        {"cut_short_keeps_the_last",
         R"([{"ipaddr": "10.77.0.40", "macaddr": "02:cc:00:00:00:01", "desc": "aft)",
         "not valid JSON",
         {"after", "new"}},
        {"not_text_keeps_the_last",
         std::string("\xff\xfe\x00[", 4),
         "not valid JSON",
         {"after", "new"}},
        {"json_but_no_list_keeps_the_last",
         R"({"ipaddr": "10.77.0.42"})",
         "expected an array of device objects",
         {"after", "new"}},
        {"emptied", "[]", nullptr, {}},
    };
    // Counts the failures asked for so far, so each one waits for a report of its own and not for
    // an earlier one.
    std::size_t failures = 0;
    for (const auto& row : rows)
    {
        m_Sim.Directory().Write("devices.json", row.file);
        if (row.says)
        {
            ASSERT_TRUE(RequestSimulatorReload(m_Sim.Ready()["pid"].get<long>())) << row.name;
            const std::string said = reloadFailures(++failures);
            ASSERT_FALSE(said.empty()) << row.name << ": no word of the failed reload";
            // Cut to the latest report, because the same words may already stand in an earlier
            // one.
            const std::string last = said.substr(said.rfind("reload failed"));
            EXPECT_NE(last.find(row.says), std::string::npos) << row.name << ": " << last;
            // The program must also say that it kept the old devices; the search below proves that
            // it did.
            EXPECT_NE(last.find("the devices stay as they were"), std::string::npos) << last;
        }
        else
            ASSERT_TRUE(m_Sim.ReloadDevices()) << row.name << ": " << m_Sim.Error();
        CDiscoverySocket channel(m_Sim.Port());
        ASSERT_TRUE(channel.SendSearch(ALL_ONES)) << row.name;
        std::vector<std::string> descs;
        // The loop binds to a member of the temporary result, which keeps the whole result alive
        // until the loop ends.
        for (const auto& device : ReadReplies(channel, 10).devices)
            descs.push_back(device.desc);
        // The order counts too: replies follow the order of the file.
        EXPECT_EQ(descs, row.descs) << row.name;
    }
}
