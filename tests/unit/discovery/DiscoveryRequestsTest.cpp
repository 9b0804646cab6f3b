#include "discovery/DiscoveryRequests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
bool ZeroFrom(const DiscoveryPacket& packet, std::size_t offset)
{
    return std::all_of(packet.begin() + static_cast<std::ptrdiff_t>(offset), packet.end(),
                       [](std::uint8_t b) { return b == 0; });
}

std::string Bytes(const DiscoveryPacket& packet, std::size_t offset, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(packet.data()) + offset, length);
}
} // namespace

TEST(DiscoveryRequests, SearchRequestLayout)
{
    DiscoveryPacket packet;
    packet.fill(0xAA);
    BuildSearchRequest(packet);
    EXPECT_EQ(packet[0], 0xFF);
    EXPECT_EQ(packet[1], 0x01);
    EXPECT_TRUE(ZeroFrom(packet, 2));
}

TEST(DiscoveryRequests, ResetRequestCarriesTheMacTextAfterReset)
{
    DiscoveryPacket packet;
    packet.fill(0xAA);
    ASSERT_TRUE(BuildResetRequest(packet, "02:1a:2b:3c:4d:5e"));
    EXPECT_EQ(packet[0], 0xFF);
    EXPECT_EQ(Bytes(packet, 1, 5), "RESET");
    EXPECT_EQ(Bytes(packet, 6, 17), "02:1a:2b:3c:4d:5e");
    EXPECT_TRUE(ZeroFrom(packet, 23)); // 489 zero bytes
}

TEST(DiscoveryRequests, ResetMacRoomIs25Characters)
{
    const struct
    {
        std::string mac;
        bool fits;
    } rows[] = {{"", true},
                {std::string(25, 'A'), true},
                {std::string(26, 'A'), false},
                {std::string(31, 'A'), false},
                {std::string("ab\0cd", 5), false}};
    for (const auto& row : rows)
    {
        DiscoveryPacket packet;
        packet.fill(0xAA);
        EXPECT_EQ(BuildResetRequest(packet, row.mac), row.fits) << row.mac.size();
        if (row.fits)
        {
            EXPECT_EQ(Bytes(packet, 0, 6), "\xFFRESET");
            EXPECT_EQ(Bytes(packet, 6, row.mac.size()), row.mac);
            EXPECT_TRUE(ZeroFrom(packet, 6 + row.mac.size()));
        }
        else
        {
            EXPECT_TRUE(ZeroFrom(packet, 0)) << "a refused request must leave nothing to send";
        }
    }
}

TEST(DiscoveryRequests, LocateRequestLayoutAndRoom)
{
    DiscoveryPacket packet;
    ASSERT_TRUE(BuildLocateRequest(packet, "c0a8010a"));
    EXPECT_EQ(packet[0], 0xFF);
    EXPECT_EQ(packet[1], 0x02);
    EXPECT_EQ(Bytes(packet, 2, 8), "c0a8010a");
    EXPECT_TRUE(ZeroFrom(packet, 10));

    EXPECT_TRUE(BuildLocateRequest(packet, std::string(29, '0')));
    EXPECT_TRUE(ZeroFrom(packet, 31));
    EXPECT_FALSE(BuildLocateRequest(packet, std::string(30, '0')));
    EXPECT_TRUE(ZeroFrom(packet, 0));
}

TEST(DiscoveryRequests, PacketTextEndsAtZeroByteOrLength)
{
    DiscoveryPacket packet{};
    packet.fill('x');
    EXPECT_EQ(PacketText(packet).size(), 512u);
    EXPECT_EQ(PacketText(packet, 10).size(), 10u);
    EXPECT_EQ(PacketText(packet, 600).size(), 512u);
    packet[4] = 0;
    EXPECT_EQ(PacketText(packet, 10), "xxxx");
    EXPECT_EQ(PacketText(packet, 2), "xx");
}
