// What the command line says on standard error about conflicts and about a search that found
// nothing.

#include "cli/SearchDiagnosis.h"
#include "search/BroadcastTargets.h"
#include "search/DeviceList.h"
#include "support/NamedRows.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

namespace
{
using ::PrintTo;

// Builds the report of one cycle. A null sendError means the request went out; a text means it
// failed with that text, so sent and sendError cannot disagree in a row.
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

// The expected sentences are compared whole. NO_ROUTE and NOT_SENT spell out the values of CUSTOM
// and UNREACHABLE, so a change to either constant must be repeated in them.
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
    // The rows fill this by position: this computer's addresses, the broadcast mode, the custom
    // address and the cycles' reports.
    NoDeviceFacts facts;
    // Order counts, as the vectors are compared element by element.
    std::vector<std::string> reasons;
};

// A parameterized fixture is tied to one parameter type, so each row struct here has a fixture of
// its own.
class NoDevice : public ::testing::TestWithParam<ReasonRow>
{
};

TEST_P(NoDevice, LikeliestReasonsFirst)
{
    EXPECT_EQ(NoDeviceReasons(GetParam().facts), GetParam().reasons);
}

// A missing network is named before the failed sends it leads to, and it suppresses the firewall
// hint even when a cycle was sent. NO_ROUTE needs a mode that uses the custom address: in
// "StandardEverySendFailed" CUSTOM is set but the mode is standard, so the general NOT_SENT is
// due. One failed custom send is enough for NO_ROUTE although two other cycles went out, while
// NOT_SENT needs every cycle to fail: the last row has one sent and one failed, and gets the hint.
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

// The devices as one search cycle lists them, each with the partners the list found.
std::vector<ListedDevice> Listed(const std::vector<Device_Description>& replies)
{
    // The replies go through a real CDeviceList, so the partners under test are those the search
    // would find. They are merged in one cycle, in the row's order, which also sets the order of
    // the expected lines.
    CDeviceList list;
    list.BeginCycle();
    for (const auto& reply : replies)
        list.MergeReply(reply);
    return list.SnapshotListed();
}

struct ConflictRow
{
    const char* name;
    std::vector<Device_Description> replies; // one cycle, in this order
    std::vector<std::string> lines;
};

class ConflictLinesOf : public ::testing::TestWithParam<ConflictRow>
{
};

TEST_P(ConflictLinesOf, OneLinePerPairInTheWindowsWords)
{
    EXPECT_EQ(ConflictLines(Listed(GetParam().replies)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictLinesOf,
    ::testing::Values(
        ConflictRow{"NamingWhatEachPairShares",
                    {UNIT_A, UNIT_B, MakeDevice(0x0A4D0033, "02:00:00:00:00:02", "C"),
                     MakeDevice(0x0A4D0034, "02:\x1b[2J", "D"),
                     MakeDevice(0x0A4D0034, "02:00:00:00:00:05", "E")},
                    {"10.77.0.50 is used by 02:00:00:00:00:01 and 02:00:00:00:00:02",
                     "MAC 02:00:00:00:00:02 answers from 10.77.0.50 and 10.77.0.51",
                     "10.77.0.52 is used by 02:\\x1b[2J and 02:00:00:00:00:05"}},
        // F's MAC partner G is listed before its address partner H: the lines follow the list.
        ConflictRow{"PairsInListOrderWhicheverTheyShare",
                    {MakeDevice(0x0A4D0040, "02:00:00:00:00:10", "F"),
                     MakeDevice(0x0A4D0041, "02:00:00:00:00:10", "G"),
                     MakeDevice(0x0A4D0040, "02:00:00:00:00:11", "H")},
                    {"MAC 02:00:00:00:00:10 answers from 10.77.0.64 and 10.77.0.65",
                     "10.77.0.64 is used by 02:00:00:00:00:10 and 02:00:00:00:00:11"}},
        ConflictRow{"ThreeOnOneAddress_EveryPairOnce",
                    {UNIT_A, UNIT_B, UNIT_C},
                    {"10.77.0.50 is used by 02:00:00:00:00:01 and 02:00:00:00:00:02",
                     "10.77.0.50 is used by 02:00:00:00:00:01 and 02:00:00:00:00:03",
                     "10.77.0.50 is used by 02:00:00:00:00:02 and 02:00:00:00:00:03"}},
        ConflictRow{
            "NoConflict_NoLine", {UNIT_A, MakeDevice(0x0A4D0033, "02:00:00:00:00:02", "B")}, {}}),
    RowName{});
} // namespace
