/*
 * Exercises ReceiveWithDestination over real UDP sockets: a datagram must arrive with its payload,
 * its sender's address and port, and the address it was sent to. The fixture binds a receiver to
 * every address on a port the system picks and remembers that port, which Send then uses as its
 * target. Each test sends first, waits until the socket is readable and then reads. Besides the
 * plain cases, the tests cover a datagram larger than the buffer and a socket that never asked for
 * destinations.
 */
#include "platform/DatagramDestination.h"
#include "platform/SocketLibrary.h"
#include "platform/UdpSocket.h"

#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <winsock2.h>
using socklen_t = int;
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <array>
#include <cstdint>
#include <string>

// The read that names the address each datagram was sent to, as the simulator and the test
// peers bound to every address use it. Sends datagrams: only inside the isolated network.

namespace
{
using ::PrintTo;

constexpr std::uint32_t ALL_ONES = 0xFFFFFFFF;

// The port a socket is bound to (binding it to every address first when `bindAll`); 0 on failure.
std::uint16_t LocalPort(platform::SocketHandle socket, bool bindAll)
{
    // The port stays 0 from the empty braces, which makes bind choose a free one. The getsockname
    // call below then overwrites the structure with the address and port really in use.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bindAll && ::bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return 0;
    socklen_t length = sizeof local;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    // The port is returned in host byte order. A bound UDP socket does not have port 0, so 0 is
    // free to mean failure.
    return ntohs(local.sin_port);
}

// A receiver bound to every address that asks for destinations, and a sender that may broadcast.
class DatagramDestinationTest : public IsolatedNetworkTest
{
protected:
    void SetUp() override
    {
        IsolatedNetworkTest::SetUp();
        m_Receiver = platform::OpenUdpSocket();
        m_Sender = platform::OpenUdpSocket();
        ASSERT_NE(m_Receiver, platform::NO_SOCKET);
        ASSERT_NE(m_Sender, platform::NO_SOCKET);
        // Asked for before the socket is bound, so that no datagram can be queued ahead of the
        // request.
        ASSERT_TRUE(platform::ReportDestinations(m_Receiver));
        ASSERT_TRUE(platform::AllowBroadcast(m_Sender));
        m_nReceiverPort = LocalPort(m_Receiver, true);
        ASSERT_NE(m_nReceiverPort, 0);
    }
    void TearDown() override
    {
        // The sockets are closed here and not in a destructor because TearDown runs before the
        // members are destroyed, while m_SocketLibrary still exists. It also runs after a failed
        // SetUp, when a handle may still be NO_SOCKET.
        platform::CloseSocket(m_Sender);
        platform::CloseSocket(m_Receiver);
    }

    void Send(std::string_view bytes, std::uint32_t to)
    {
        ASSERT_EQ(platform::SendDatagram(m_Sender, bytes.data(), static_cast<int>(bytes.size()), to,
                                         m_nReceiverPort),
                  static_cast<int>(bytes.size()));
    }

    platform::CSocketLibrary m_SocketLibrary; // made before the sockets, given back after them
    platform::SocketHandle m_Receiver = platform::NO_SOCKET;
    platform::SocketHandle m_Sender = platform::NO_SOCKET;
    std::uint16_t m_nReceiverPort = 0;
};

struct DestinationRow
{
    const char* name;
    std::uint32_t destination;
    std::uint32_t source; // the address the system sends from towards that destination
};

// A broadcast address cannot be the source of a datagram, so both broadcast rows expect the host's
// own address as the sender.
const DestinationRow DESTINATION_ROWS[] = {
    {"Loopback", isolated::LOOPBACK, isolated::LOOPBACK},
    {"OwnAddress", isolated::HOST_ADDRESS, isolated::HOST_ADDRESS},
    {"SubnetBroadcast", isolated::SUBNET_BROADCAST, isolated::HOST_ADDRESS},
    {"AllOnesBroadcast", ALL_ONES, isolated::HOST_ADDRESS},
};

class NamedDestination : public DatagramDestinationTest,
                         public ::testing::WithParamInterface<DestinationRow>
{
};

TEST_P(NamedDestination, DatagramComesWithItsSenderAndTheAddressItWasSentTo)
{
    const DestinationRow& row = GetParam();
    const std::string payload = std::string("to ") + row.name;
    Send(payload, row.destination);
    // The sender is never bound explicitly; the system gives it a port with its first send. Read
    // before Send, the port would not be known yet.
    const std::uint16_t senderPort = LocalPort(m_Sender, false);

    ASSERT_EQ(platform::WaitReadable(m_Receiver, 2, 0), 1);
    std::array<char, 512> room{};
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    std::uint32_t to = 0;
    const int length = platform::ReceiveWithDestination(
        m_Receiver, room.data(), static_cast<int>(room.size()), &from, &fromPort, &to);
    ASSERT_EQ(length, static_cast<int>(payload.size()));
    EXPECT_EQ(std::string(room.data(), payload.size()), payload);
    EXPECT_EQ(to, row.destination);
    EXPECT_EQ(from, row.source);
    EXPECT_EQ(fromPort, senderPort);
}

INSTANTIATE_TEST_SUITE_P(Destinations, NamedDestination, ::testing::ValuesIn(DESTINATION_ROWS),
                         RowName{});

TEST_F(DatagramDestinationTest, OversizedDatagramFailsAndTheNextOneIsReadWhole)
{
    // 600 bytes do not fit the 512 byte buffer, so the first read must give -1 and still take the
    // datagram off the queue. Otherwise the second read would meet it again instead of the 5 bytes
    // of "short".
    const std::string big(600, 'x');
    Send(big, isolated::LOOPBACK);
    Send("short", isolated::SUBNET_BROADCAST);

    std::array<char, 512> room{};
    std::uint32_t to = 0;
    ASSERT_EQ(platform::WaitReadable(m_Receiver, 2, 0), 1);
    EXPECT_EQ(platform::ReceiveWithDestination(m_Receiver, room.data(), 512, nullptr, nullptr, &to),
              -1);
    ASSERT_EQ(platform::WaitReadable(m_Receiver, 2, 0), 1);
    EXPECT_EQ(platform::ReceiveWithDestination(m_Receiver, room.data(), 512, nullptr, nullptr, &to),
              5);
    EXPECT_EQ(std::string(room.data(), 5), "short");
    // The two datagrams go to different addresses, so a destination left over from the failed read
    // would be noticed.
    EXPECT_EQ(to, isolated::SUBNET_BROADCAST);
}

TEST_F(DatagramDestinationTest, SocketThatDidNotAskLearnsNoDestination)
{
    const platform::SocketHandle plain = platform::OpenUdpSocket();
    ASSERT_NE(plain, platform::NO_SOCKET);
    const std::uint16_t port = LocalPort(plain, true);
    ASSERT_EQ(platform::SendDatagram(m_Sender, "plain", 5, isolated::HOST_ADDRESS, port), 5);

    std::array<char, 512> room{};
    std::uint32_t from = 0;
    // Starts at a value other than 0, so that the 0 expected below proves the call wrote it.
    std::uint32_t to = ALL_ONES;
    ASSERT_EQ(platform::WaitReadable(plain, 2, 0), 1);
    EXPECT_EQ(platform::ReceiveWithDestination(plain, room.data(), 512, &from, nullptr, &to), 5);
    EXPECT_EQ(from, isolated::HOST_ADDRESS);
    EXPECT_EQ(to, 0u);
    // TearDown closes only the fixture's two sockets, so this one is closed by hand.
    platform::CloseSocket(plain);
}
} // namespace
