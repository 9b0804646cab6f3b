#include "discovery/DiscoverySocket.h"
#include "discovery/DiscoveryRequests.h"
#include "platform/SocketLibrary.h"
#include "platform/UdpSocket.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"
#include "support/UdpPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t ALL_ONES = 0xFFFFFFFF;

// Time a call takes, to tell "at once" from "after the 2-second wait" with a wide margin.
template <typename F> auto Timed(F&& call, Clock::duration& took)
{
    const auto start = Clock::now();
    auto result = call();
    took = Clock::now() - start;
    return result;
}

std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class DiscoverySocketTest : public IsolatedNetworkTest
{
protected:
    CUdpPeer m_Device{isolated::LOOPBACK};
    CDiscoverySocket m_Channel{m_Device.Port()};
};
} // namespace

TEST_F(DiscoverySocketTest, NewChannelFailsReceiveAtOnce)
{
    Device_Description record;
    Clock::duration took{};
    EXPECT_EQ(Timed([&] { return m_Channel.Receive(record); }, took), -1);
    EXPECT_LT(took, 500ms);
    EXPECT_FALSE(m_Channel.HoldsSocket());
    EXPECT_TRUE(m_Channel.IsClosed());
    EXPECT_TRUE(m_Channel.IsArmed());
}

TEST_F(DiscoverySocketTest, SearchRequestGoesOutWholeAndRepliesArriveInOrder)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    EXPECT_TRUE(m_Channel.HoldsSocket());
    EXPECT_FALSE(m_Channel.IsClosed());
    EXPECT_TRUE(m_Channel.IsArmed());

    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    DiscoveryPacket expected;
    BuildSearchRequest(expected);
    EXPECT_EQ(request->bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));

    const std::uint32_t addresses[] = {0x0A000001, 0x0A000002, 0x0A000003};
    for (std::uint32_t address : addresses)
        m_Device.Reply(*request, MakeReply(address, "mac" + std::to_string(address & 0xFF)));

    Device_Description record;
    for (std::uint32_t address : addresses)
    {
        ASSERT_EQ(m_Channel.Receive(record), 1);
        EXPECT_EQ(record.ipaddr, address);
        EXPECT_EQ(record.macaddr, "mac" + std::to_string(address & 0xFF));
    }
    EXPECT_FALSE(m_Channel.IsArmed());
    Clock::duration took{};
    EXPECT_EQ(Timed([&] { return m_Channel.Receive(record); }, took), 0);
    EXPECT_GT(took, 1500ms);
    EXPECT_LT(took, 4s);
}

TEST_F(DiscoverySocketTest, EachWaitGetsTheWholeTwoSeconds)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    // Replies 1.2 s apart: each falls inside a fresh 2-second wait, though not inside one
    // wait counted from the send.
    auto device =
        std::async(std::launch::async,
                   [&]
                   {
                       for (int i = 1; i <= 3; ++i)
                       {
                           std::this_thread::sleep_for(1200ms);
                           m_Device.Reply(*request, MakeReply(static_cast<std::uint32_t>(i),
                                                              "m" + std::to_string(i)));
                       }
                   });
    Device_Description record;
    for (int i = 1; i <= 3; ++i)
    {
        ASSERT_EQ(m_Channel.Receive(record), 1) << "reply " << i;
        EXPECT_EQ(record.ipaddr, static_cast<std::uint32_t>(i));
    }
    device.get();
}

TEST_F(DiscoverySocketTest, LateReplyIsLostToTheNextCycle)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto first = m_Device.Receive(1s);
    ASSERT_TRUE(first);
    Device_Description record;
    EXPECT_EQ(m_Channel.Receive(record), 0);
    m_Device.Reply(*first, MakeReply(1, "late")); // after the wait: the old socket gets it

    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto second = m_Device.Receive(1s);
    ASSERT_TRUE(second);
    EXPECT_NE(second->fromPort, first->fromPort) << "every cycle has a socket of its own";
    m_Device.Reply(*second, MakeReply(2, "fresh"));
    ASSERT_EQ(m_Channel.Receive(record), 1);
    EXPECT_EQ(record.macaddr, "fresh");
}

TEST_F(DiscoverySocketTest, ReplyTextNeverIncludesAnEarlierDatagramsTail)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    const std::string longer = MakeReply(1, "first-device-mac", std::string(60, 'L'));
    std::string shorter = MakeReply(2, "m2", "S");
    m_Device.Reply(*request, longer);
    m_Device.Reply(*request, shorter);
    shorter.pop_back(); // the same reply once more, now without its zero byte
    const std::string unterminated = MakeReply(3, "m3", "U");
    m_Device.Reply(*request, unterminated.substr(0, unterminated.size() - 1));

    Device_Description record;
    ASSERT_EQ(m_Channel.Receive(record), 1);
    EXPECT_EQ(record.desc, std::string(60, 'L'));
    ASSERT_EQ(m_Channel.Receive(record), 1);
    EXPECT_EQ(record.desc, "S");
    EXPECT_EQ(record.macaddr, "m2");
    ASSERT_EQ(m_Channel.Receive(record), 1);
    EXPECT_EQ(record.desc, "U");
    EXPECT_EQ(record.sn, "SN1");
}

TEST_F(DiscoverySocketTest, OversizedDatagramIsPassedOverAsJunk)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    std::string big = MakeReply(2, "m2");
    big.resize(600, 'x');
    // All three are waiting before the first Receive, which takes them in at once.
    m_Device.Reply(*request, MakeReply(1, "m1"));
    m_Device.Reply(*request, big);
    m_Device.Reply(*request, MakeReply(3, "m3"));

    Device_Description record;
    ASSERT_EQ(m_Channel.Receive(record), 1);
    EXPECT_EQ(record.macaddr, "m1");
    ASSERT_EQ(m_Channel.Receive(record), 1) << "not a failed read: the socket is fine";
    EXPECT_EQ(record.macaddr, "m3") << "an oversized datagram is not parsed";
    EXPECT_EQ(m_Channel.PassedOverCount(), 1);
}

// A wait ends 2 s after the call whatever passes over meanwhile: junk that never pauses
// cannot hold it open. The stream ends by itself after 30 s, so a wait that it held open
// would end with it.
struct JunkStreamRow
{
    const char* name;
    std::size_t bytes;
};

class DiscoverySocketJunkStream : public DiscoverySocketTest,
                                  public ::testing::WithParamInterface<JunkStreamRow>
{
};

TEST_P(DiscoverySocketJunkStream, WaitEndsWithoutAReplyWhileTheJunkGoesOn)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    std::atomic<bool> stop{false};
    auto stream = std::async(std::launch::async,
                             [&]
                             {
                                 const std::string junk(GetParam().bytes, 'j');
                                 const auto end = Clock::now() + 30s;
                                 while (!stop && Clock::now() < end)
                                 {
                                     m_Device.Reply(*request, junk);
                                     std::this_thread::sleep_for(5ms);
                                 }
                                 return !stop; // ran out
                             });

    Device_Description record;
    EXPECT_EQ(m_Channel.Receive(record), 0);
    stop = true;
    EXPECT_FALSE(stream.get()) << "the wait ended only because the junk did";
    EXPECT_GT(m_Channel.PassedOverCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DiscoverySocketJunkStream,
                         ::testing::Values(JunkStreamRow{"short", 40},
                                           JunkStreamRow{"oversized", 600}),
                         RowName{});

// A caller that takes a while over each reply (the window lays out a line per reply) must not
// lose replies that come in the meantime. Each Receive takes every datagram the system holds
// into the channel's own queue, so the system's buffer has its whole room again for what comes
// next: two bursts that each fit it, but not together, both arrive whole.
TEST_F(DiscoverySocketTest, BurstsThatOverflowTheSystemBufferTogetherBothArrive)
{
    constexpr int BUFFER_REQUEST = 256 * 1024;
    constexpr std::uint32_t FAR_TOO_MANY = 4000;
    auto sendReplies =
        [this](const CUdpPeer::Datagram& request, std::uint32_t from, std::uint32_t to)
    {
        for (std::uint32_t i = from; i <= to; ++i)
            m_Device.Reply(request, MakeReply(i, "m" + std::to_string(i)));
    };
    // The search request of the channel, as the device received it.
    auto searchOf = [this](CDiscoverySocket& channel)
    {
        EXPECT_TRUE(channel.SendSearch(isolated::LOOPBACK));
        return m_Device.Receive(1s);
    };

    // How many replies the system holds for such a channel that does not read.
    std::uint32_t held = 0;
    {
        CDiscoverySocket probe(m_Device.Port(), BUFFER_REQUEST);
        const auto request = searchOf(probe);
        ASSERT_TRUE(request);
        sendReplies(*request, 1, FAR_TOO_MANY);
        Device_Description record;
        while (probe.Receive(record) == 1)
            ++held;
    }
    ASSERT_GT(held, 30u);
    ASSERT_LT(held, FAR_TOO_MANY) << "the probe must overflow the buffer";
    const std::uint32_t burst = held * 2 / 3; // one fits; two do not

    CDiscoverySocket channel(m_Device.Port(), BUFFER_REQUEST);
    const auto request = searchOf(channel);
    ASSERT_TRUE(request);
    sendReplies(*request, 1, burst);
    Device_Description record;
    ASSERT_EQ(channel.Receive(record), 1);
    EXPECT_EQ(record.ipaddr, 1u);
    // The caller is busy with the first reply while the second burst comes.
    sendReplies(*request, burst + 1, 2 * burst);
    std::uint32_t expected = 2;
    while (channel.Receive(record) == 1)
    {
        ASSERT_EQ(record.ipaddr, expected) << "replies come in order, none left out";
        ++expected;
    }
    EXPECT_EQ(expected - 1, 2 * burst) << "the system holds " << held << " replies";
}

TEST_F(DiscoverySocketTest, IncompleteReplyIsPassedOverAndNeverMixedIntoTheRecord)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    std::string noDesc = MakeReply(7, "m7", "gone");
    noDesc.erase(noDesc.find("<desc>"), std::string("<desc>gone</desc>").size());
    m_Device.Reply(*request, noDesc);
    m_Device.Reply(*request, "junk with no tags");
    m_Device.Reply(*request, MakeReply(8, "m8", "whole"));

    Device_Description record;
    record.desc = "kept";
    ASSERT_EQ(m_Channel.Receive(record), 1);
    EXPECT_EQ(record.ipaddr, 8u);
    EXPECT_EQ(record.desc, "whole");
    EXPECT_EQ(m_Channel.PassedOverCount(), 2);
}

TEST_F(DiscoverySocketTest, ResetSendsAndClosesTheSocket)
{
    ASSERT_TRUE(m_Channel.SendReset(isolated::LOOPBACK, "02:1a:2b:3c:4d:5e"));
    EXPECT_FALSE(m_Channel.HoldsSocket());
    EXPECT_FALSE(m_Channel.IsClosed());
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    DiscoveryPacket expected;
    BuildResetRequest(expected, "02:1a:2b:3c:4d:5e");
    EXPECT_EQ(request->bytes, std::vector<std::uint8_t>(expected.begin(), expected.end()));

    Device_Description record;
    EXPECT_EQ(m_Channel.Receive(record), -1) << "no socket after a reset";
}

TEST_F(DiscoverySocketTest, ResetWithTooLongMacSendsNothing)
{
    EXPECT_FALSE(m_Channel.SendReset(isolated::LOOPBACK, std::string(26, 'a')));
    EXPECT_FALSE(m_Device.Receive(300ms));
    EXPECT_TRUE(m_Channel.SendReset(isolated::LOOPBACK, std::string(25, 'a')));
    const auto request = m_Device.Receive(1s);
    ASSERT_TRUE(request);
    EXPECT_EQ(Text(request->bytes).substr(6, 26), std::string(25, 'a') + '\0');
}

struct LocateRow
{
    const char* name;
    const char* before; // sent before the answer, or null
    bool echo;
    bool upperCase;
    bool acknowledged;
};

class DiscoverySocketLocate : public DiscoverySocketTest,
                              public ::testing::WithParamInterface<LocateRow>
{
};

TEST_P(DiscoverySocketLocate, OnlyTheFirstDatagramIsJudged)
{
    const auto& row = GetParam();
    auto device = std::async(std::launch::async,
                             [&]
                             {
                                 const auto request = m_Device.Receive(2s);
                                 if (!request)
                                     return;
                                 if (row.before)
                                     m_Device.Reply(*request, row.before);
                                 if (row.echo)
                                 {
                                     std::string echo = Text(request->bytes);
                                     if (row.upperCase)
                                         echo.replace(2, 8, "C0A8010A");
                                     m_Device.Reply(*request, echo);
                                 }
                             });
    Clock::duration took{};
    EXPECT_EQ(Timed(
                  [&]
                  {
                      return m_Channel.SendLocateRequest(isolated::LOOPBACK, "c0a8010a") ==
                             CDiscoverySocket::LocateAnswer::Acknowledged;
                  },
                  took),
              row.acknowledged);
    EXPECT_FALSE(m_Channel.HoldsSocket());
    device.get();
    if (row.echo || row.before)
        EXPECT_LT(took, 1500ms) << "an answer is judged when it arrives";
    else
        EXPECT_GT(took, 1500ms) << "with no answer the whole wait passes";
}

INSTANTIATE_TEST_SUITE_P(Answers, DiscoverySocketLocate,
                         ::testing::Values(LocateRow{"echo", nullptr, true, false, true},
                                           LocateRow{"no_echo", nullptr, false, false, false},
                                           LocateRow{"upper_case_echo", nullptr, true, true, false},
                                           LocateRow{"foreign_datagram_first", "hello", true, false,
                                                     false}),
                         RowName{});

TEST_F(DiscoverySocketTest, RefusedSendFailsAndReceiveFailsAtOnce)
{
    bool sent = true;
    bool closed = false;
    bool holdsSocket = false;
    int received = 0;
    Clock::duration took{};
    RUN_IN_EMPTY_NETWORK(
        [&]
        {
            CDiscoverySocket channel;
            sent = channel.SendSearch(ALL_ONES);
            closed = channel.IsClosed();
            holdsSocket = channel.HoldsSocket();
            Device_Description record;
            received = Timed([&] { return channel.Receive(record); }, took);
        });
    EXPECT_FALSE(sent);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(holdsSocket) << "the socket stays until the next open";
    EXPECT_EQ(received, -1);
    EXPECT_LT(took, 500ms);
}

TEST_F(DiscoverySocketTest, ReceiveBufferIsGrownForBursts)
{
    ASSERT_TRUE(m_Channel.SendSearch(isolated::LOOPBACK));
    EXPECT_GE(m_Channel.GrantedReceiveBuffer(), 4 * 1024 * 1024);
    std::printf("receive buffer granted: %d bytes\n", m_Channel.GrantedReceiveBuffer());
}

TEST(DiscoverySocketLibrary, CountStartsTheLibraryAgainAfterTheLastChannel)
{
    ASSERT_EQ(platform::CSocketLibrary::ShareCount(), 0);
    const int starts = platform::CSocketLibrary::StartCount();
    const int cleanups = platform::CSocketLibrary::CleanupCount();
    {
        CDiscoverySocket first;
        CDiscoverySocket second;
        EXPECT_EQ(platform::CSocketLibrary::ShareCount(), 2);
        EXPECT_EQ(platform::CSocketLibrary::StartCount(), starts + 1);
    }
    EXPECT_EQ(platform::CSocketLibrary::ShareCount(), 0);
    EXPECT_EQ(platform::CSocketLibrary::CleanupCount(), cleanups + 1);
    {
        CDiscoverySocket again;
        EXPECT_EQ(platform::CSocketLibrary::StartCount(), starts + 2);
    }
    EXPECT_EQ(platform::CSocketLibrary::CleanupCount(), cleanups + 2);
}

TEST(DiscoverySocketLibrary, ConcurrentChannelsKeepTheCountExact)
{
    const int starts = platform::CSocketLibrary::StartCount();
    const int cleanups = platform::CSocketLibrary::CleanupCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            []
            {
                for (int i = 0; i < 500; ++i)
                    CDiscoverySocket channel;
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(platform::CSocketLibrary::ShareCount(), 0);
    EXPECT_EQ(platform::CSocketLibrary::StartCount() - starts,
              platform::CSocketLibrary::CleanupCount() - cleanups);
}
