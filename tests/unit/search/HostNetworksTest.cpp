// Which devices are on this computer's networks, and how the networks are named.

#include "search/HostNetworks.h"
#include "support/NamedRows.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

namespace
{
using ::PrintTo;

// One host list, one device and the answers expected of both calls. Addresses are plain numbers
// with the first octet highest, so 0x0A4D0001 is 10.77.0.1.
struct NetworkRow
{
    const char* name;
    std::vector<std::uint32_t> hostAddresses;
    std::uint32_t device;
    // The mask the device reports for itself, which can widen the match beyond the computer's own
    // /24.
    std::uint32_t deviceMask;
    bool contained;
    const char* described;
};

class HostNetworksRows : public ::testing::TestWithParam<NetworkRow>
{
};

TEST_P(HostNetworksRows, ContainsAndDescribe)
{
    const NetworkRow& row = GetParam();
    const CHostNetworks networks(row.hostAddresses);
    // The device's mask goes in with its description, so a single call tries both the computer's
    // networks and the device's own.
    EXPECT_EQ(networks.Contains(MakeDevice(row.device, "m", "d", "TSQ", "s", row.deviceMask)),
              row.contained);
    EXPECT_EQ(networks.Describe(), row.described);
}

constexpr std::uint32_t M24 = 0xFFFFFF00u;

INSTANTIATE_TEST_SUITE_P(
    Rows, HostNetworksRows,
    ::testing::Values(
        NetworkRow{"SameSlash24", {0x0A4D0001}, 0x0A4D0032, M24, true, "10.77.0.0/24"},
        NetworkRow{"OtherNetwork", {0x0A4D0001}, 0xC0A80064, M24, false, "10.77.0.0/24"},
        NetworkRow{"NeighbourSlash24", {0x0A4D0001}, 0x0A4D0132, M24, false, "10.77.0.0/24"},
        // The system gives no masks everywhere: the device's own wider mask counts too.
        NetworkRow{"DevicesOwnSlash16HoldsUs",
                   {0x0A4D0001},
                   0x0A4D0132,
                   0xFFFF0000u,
                   true,
                   "10.77.0.0/24"},
        NetworkRow{"DeviceMaskNoPrefix_OursAlone",
                   {0x0A4D0001},
                   0x0A4E0132,
                   0xFF00FF00u,
                   false,
                   "10.77.0.0/24"},
        NetworkRow{"DeviceMaskZero_OursAlone", {0x0A4D0001}, 0x0A4E0132, 0, false, "10.77.0.0/24"},
        NetworkRow{
            "LinkLocalWithoutOne", {0x0A4D0001}, 0xA9FE0A14, 0xFFFF0000u, false, "10.77.0.0/24"},
        NetworkRow{"LinkLocalWithOne_Slash16",
                   {0x0A4D0001, 0xA9FE0304},
                   0xA9FE0A14,
                   M24,
                   true,
                   "10.77.0.0/24, 169.254.0.0/16"},
        NetworkRow{"TwoAddressesOneNetwork_NamedOnce",
                   {0x0A4D0001, 0x0A4D0002},
                   0xC0A80064,
                   M24,
                   false,
                   "10.77.0.0/24"},
        NetworkRow{"NoAddress_NothingIsOnIt", {}, 0x0A4D0032, M24, false, "none"},
        NetworkRow{"ZeroNetworkAddressIgnored", {0x00000005}, 0x00000009, M24, false, "none"}),
    RowName{});

TEST(HostNetworks, NotReadCountsEveryDeviceAsOnThem)
{
    // Networks never read differ from networks read and found empty: the default object contains
    // the device, while the row built from an empty address list expects false.
    EXPECT_TRUE(CHostNetworks().Contains(MakeDevice(0xC0A80064, "m")));
    EXPECT_FALSE(CHostNetworks().IsRead());
}
} // namespace
