// What the command line says on standard error about conflicts and about a search that found
// nothing.

#include "cli/SearchDiagnosis.h"
#include "search/BroadcastTargets.h"
#include "support/NamedRows.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

namespace
{
using ::PrintTo;

SearchCycleReport Cycle(std::uint32_t destination, const char* sendError = nullptr)
{
    SearchCycleReport report;
    report.destination = destination;
    report.sent = sendError == nullptr;
    report.sendError = sendError ? sendError : "";
    return report;
}

constexpr std::uint32_t HOST = 0x0A4D0001;
constexpr std::uint32_t SUBNET = 0x0A4D00FF;
constexpr std::uint32_t CUSTOM = 0x0A6300FF; // 10.99.0.255
constexpr const char* UNREACHABLE = "Network is unreachable";

const std::string NO_NETWORK = "this computer has no IPv4 network but loopback: connect it to the "
                               "devices' network, or give its network card an IPv4 address";
const std::string NO_ROUTE = "no route of this computer reaches the custom address 10.99.0.255 "
                             "(Network is unreachable): check the address, or connect the VPN "
                             "that leads there";
const std::string NOT_SENT = "no search request could be sent (Network is unreachable)";
const std::string HINT = "no device answered: a firewall on this computer may drop the replies "
                         "(allow UDP for parvex-cli), or the devices are on another network, "
                         "which --mode custom --custom ADDRESS reaches (ADDRESS: that network's "
                         "broadcast address, such as 192.168.1.255)";

struct ReasonRow
{
    const char* name;
    NoDeviceFacts facts;
    std::vector<std::string> reasons;
};

class NoDevice : public ::testing::TestWithParam<ReasonRow>
{
};

TEST_P(NoDevice, LikeliestReasonsFirst)
{
    EXPECT_EQ(NoDeviceReasons(GetParam().facts), GetParam().reasons);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NoDevice,
    ::testing::Values(
        ReasonRow{
            "OnlyLoopback_NothingSent",
            {{},
             BROADCAST_STANDARD,
             ALL_ONES_BROADCAST,
             {Cycle(ALL_ONES_BROADCAST, UNREACHABLE), Cycle(ALL_ONES_BROADCAST, UNREACHABLE)}},
            {NO_NETWORK, NOT_SENT}},
        ReasonRow{"LoopbackAddressesAreNoNetwork",
                  {{0x7F000001, 0x7F000101},
                   BROADCAST_STANDARD,
                   ALL_ONES_BROADCAST,
                   {Cycle(ALL_ONES_BROADCAST)}},
                  {NO_NETWORK}},
        ReasonRow{"CustomAddressWithoutRoute",
                  {{HOST}, BROADCAST_CUSTOM, CUSTOM, {Cycle(CUSTOM, UNREACHABLE)}},
                  {NO_ROUTE}},
        ReasonRow{"BothModes_CustomUnreachableOthersSent",
                  {{HOST},
                   BROADCAST_BOTH,
                   CUSTOM,
                   {Cycle(SUBNET), Cycle(CUSTOM, UNREACHABLE), Cycle(ALL_ONES_BROADCAST)}},
                  {NO_ROUTE}},
        ReasonRow{"StandardEverySendFailed",
                  {{HOST},
                   BROADCAST_STANDARD,
                   CUSTOM,
                   {Cycle(ALL_ONES_BROADCAST, UNREACHABLE), Cycle(SUBNET, UNREACHABLE)}},
                  {NOT_SENT}},
        ReasonRow{"SentAndUnanswered_FirewallOrOtherNetwork",
                  {{HOST},
                   BROADCAST_STANDARD,
                   ALL_ONES_BROADCAST,
                   {Cycle(ALL_ONES_BROADCAST), Cycle(SUBNET, UNREACHABLE)}},
                  {HINT}}),
    RowName{});

TEST(ConflictLines, OneLinePerPairNamingWhatItShares)
{
    const Device_Description a = MakeDevice(0x0A4D0032, "02:00:00:00:00:01", "A");
    const Device_Description b = MakeDevice(0x0A4D0032, "02:00:00:00:00:02", "B");
    const Device_Description c = MakeDevice(0x0A4D0033, "02:00:00:00:00:02", "C");
    const Device_Description d = MakeDevice(0x0A4D0034, "02:\x1b[2J", "D");
    const Device_Description e = MakeDevice(0x0A4D0034, "02:00:00:00:00:05", "E");
    std::vector<ListedDevice> listed;
    for (const auto& device : {a, b, c, d, e})
        listed.push_back({device, {}, true});
    EXPECT_EQ(ConflictLines(listed),
              (std::vector<std::string>{
                  "10.77.0.50 is used by two devices: 02:00:00:00:00:01 and 02:00:00:00:00:02",
                  "MAC 02:00:00:00:00:02 answers from 10.77.0.50 and 10.77.0.51",
                  "10.77.0.52 is used by two devices: 02:\\x1b[2J and 02:00:00:00:00:05"}));
}
TEST(ConflictLines, PairsComeInListOrderWhicheverTheyShare)
{
    // f's MAC partner g is listed before its address partner h: the lines follow the list.
    const Device_Description f = MakeDevice(0x0A4D0040, "02:00:00:00:00:10", "F");
    const Device_Description g = MakeDevice(0x0A4D0041, "02:00:00:00:00:10", "G");
    const Device_Description h = MakeDevice(0x0A4D0040, "02:00:00:00:00:11", "H");
    std::vector<ListedDevice> listed;
    for (const auto& device : {f, g, h})
        listed.push_back({device, {}, true});
    EXPECT_EQ(ConflictLines(listed),
              (std::vector<std::string>{
                  "MAC 02:00:00:00:00:10 answers from 10.77.0.64 and 10.77.0.65",
                  "10.77.0.64 is used by two devices: 02:00:00:00:00:10 and 02:00:00:00:00:11"}));
}
} // namespace
