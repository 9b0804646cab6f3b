#include "platform/HostAddresses.h"
#include "platform/SocketLibrary.h"
#include "platform/UdpSocket.h"

#include "support/IsolatedNetworkTest.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

// What the Windows socket and host-address layers do beyond what the discovery tests show on
// every system. This program holds no share of Windows Sockets of its own, so whether the
// library is started can be seen from a socket call failing with WSANOTINITIALISED.

namespace
{
bool LibraryIsStarted()
{
    const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe == INVALID_SOCKET)
        return ::WSAGetLastError() != WSANOTINITIALISED;
    ::closesocket(probe);
    return true;
}

// A socket bound to a port of the system's choice on loopback, to receive on.
class CBoundSocket
{
public:
    CBoundSocket()
    {
        m_hSocket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(isolated::LOOPBACK);
        ::bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local);
        int length = sizeof local;
        ::getsockname(m_hSocket, reinterpret_cast<sockaddr*>(&local), &length);
        m_nPort = ntohs(local.sin_port);
    }
    ~CBoundSocket() { Close(); }
    CBoundSocket(const CBoundSocket&) = delete;
    CBoundSocket& operator=(const CBoundSocket&) = delete;

    void Close()
    {
        if (m_hSocket != INVALID_SOCKET)
            ::closesocket(m_hSocket);
        m_hSocket = INVALID_SOCKET;
    }
    platform::SocketHandle Handle() const { return m_hSocket; }
    std::uint16_t Port() const { return m_nPort; }

private:
    SOCKET m_hSocket = INVALID_SOCKET;
    std::uint16_t m_nPort = 0;
};
} // namespace

TEST(SocketLibraryWindows, StartAndCleanUpReallyStartAndStopWindowsSockets)
{
    ASSERT_FALSE(LibraryIsStarted()) << "something else in this program holds a share";
    {
        const platform::CSocketLibrary library;
        EXPECT_TRUE(LibraryIsStarted());
        const platform::SocketHandle socket = platform::OpenUdpSocket();
        EXPECT_NE(socket, platform::NO_SOCKET);
        platform::CloseSocket(socket);
    }
    EXPECT_FALSE(LibraryIsStarted());
    // Without the library no socket can be made: the channel's failed open.
    EXPECT_EQ(platform::OpenUdpSocket(), platform::NO_SOCKET);
}

TEST(SocketLibraryWindows, SocketsAreNotInheritedByProgramsWeStart)
{
    const platform::CSocketLibrary library;
    const platform::SocketHandle socket = platform::OpenUdpSocket();
    ASSERT_NE(socket, platform::NO_SOCKET);
    DWORD flags = 0;
    ASSERT_TRUE(::GetHandleInformation(reinterpret_cast<HANDLE>(socket), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    platform::CloseSocket(socket);
}

// The host-name lookup could ask a name server: these run only in the isolated network.
class SocketLayerWindows : public IsolatedNetworkTest
{
};

TEST_F(SocketLayerWindows, HostLookupTakesAndGivesBackItsOwnShareOfTheLibrary)
{
    ASSERT_FALSE(LibraryIsStarted());
    EXPECT_FALSE(platform::GetHostAddresses().empty());
    EXPECT_FALSE(LibraryIsStarted());
}

TEST_F(SocketLayerWindows, HostNameListsTheNetworksAddressAndNoLoopback)
{
    // Inside the isolated network the computer's one address is its veth address.
    EXPECT_EQ(platform::GetHostAddresses(), std::vector<std::uint32_t>{isolated::HOST_ADDRESS});
}

TEST_F(SocketLayerWindows, OversizedDatagramIsToldApartAndTheNextOneIsReadWhole)
{
    const platform::CSocketLibrary library;
    CBoundSocket receiver;
    const platform::SocketHandle sender = platform::OpenUdpSocket();
    ASSERT_NE(sender, platform::NO_SOCKET);
    std::array<char, 600> big{};
    big.fill('x');
    ASSERT_EQ(platform::SendDatagram(sender, big.data(), 600, isolated::LOOPBACK, receiver.Port()),
              600);
    ASSERT_EQ(platform::SendDatagram(sender, "short", 5, isolated::LOOPBACK, receiver.Port()), 5);

    std::array<char, 512> room{};
    ASSERT_EQ(platform::WaitReadable(receiver.Handle(), 2, 0), 1);
    EXPECT_EQ(platform::ReceiveDatagram(receiver.Handle(), room.data(), 512, nullptr, nullptr),
              platform::OVERSIZED_DATAGRAM)
        << "junk, not a failed read";
    ASSERT_EQ(platform::WaitReadable(receiver.Handle(), 2, 0), 1);
    std::uint32_t from = 0;
    EXPECT_EQ(platform::ReceiveDatagram(receiver.Handle(), room.data(), 512, &from, nullptr), 5);
    EXPECT_EQ(std::string(room.data(), 5), "short");
    EXPECT_EQ(from, isolated::LOOPBACK);
    platform::CloseSocket(sender);
}

TEST_F(SocketLayerWindows, UnicastThatNobodyHearsTimesOutInsteadOfFailing)
{
    const platform::CSocketLibrary library;
    CBoundSocket gone;
    const std::uint16_t port = gone.Port();
    gone.Close(); // a port where nothing listens: the system answers with "port unreachable"

    const platform::SocketHandle socket = platform::OpenUdpSocket();
    ASSERT_NE(socket, platform::NO_SOCKET);
    std::array<char, 512> request{};
    ASSERT_EQ(platform::SendDatagram(socket, request.data(), 512, isolated::LOOPBACK, port), 512);
    // Windows would report that answer as a failed receive; the search must see a time-out.
    EXPECT_EQ(platform::WaitReadable(socket, 1, 0), 0);
    platform::CloseSocket(socket);
}
