// The search's merge rule, cycle by cycle: a conflict hides no device, a search meets each
// pair once, and a device that moved leaves no old entry.

#include "search/DeviceList.h"
#include "search/DeviceMarks.h"
#include "support/NamedRows.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ::PrintTo;

// One reply of a search, with the merge result it must give.
struct Step
{
    int newCycle; // 1: BeginCycle before this reply
    Device_Description reply;
    std::int32_t result;
};

struct ConflictRow
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> listed; // descriptions, in list order
    std::size_t knownConflicts;
    std::size_t cap = MAX_LISTED_DEVICES;
};

class ConflictRule : public ::testing::TestWithParam<ConflictRow>
{
};

TEST_P(ConflictRule, ResultsAndList)
{
    const ConflictRow& row = GetParam();
    CDeviceList list(row.cap);
    list.BeginCycle();
    for (std::size_t i = 0; i < row.steps.size(); ++i)
    {
        const Step& step = row.steps[i];
        if (step.newCycle)
            list.BeginCycle();
        EXPECT_EQ(list.PlanReply(step.reply), step.result) << "plan of step " << i;
        EXPECT_EQ(list.MergeReply(step.reply), step.result) << "step " << i;
    }
    std::vector<std::string> listed;
    for (const auto& entry : list.Snapshot())
        listed.push_back(entry.desc);
    EXPECT_EQ(listed, row.listed);
    EXPECT_EQ(list.KnownConflictCount(), row.knownConflicts);
}

const Device_Description BEFORE = MakeDevice(0x0A4D0028, "02:00:00:00:00:40", "Before");
const Device_Description UNIT_A = MakeDevice(0x0A4D0032, "02:00:00:00:00:01", "A");
const Device_Description UNIT_B = MakeDevice(0x0A4D0032, "02:00:00:00:00:02", "B");
const Device_Description UNIT_C = MakeDevice(0x0A4D0032, "02:00:00:00:00:03", "C");
const Device_Description AFTER = MakeDevice(0x0A4D0029, "02:00:00:00:00:41", "After");
const Device_Description MOVER_OLD = MakeDevice(0x0A4D0046, "02:00:00:00:00:20", "Mover old");
const Device_Description MOVER_NEW = MakeDevice(0x0A4D0047, "02:00:00:00:00:20", "Mover new");
const Device_Description STAY = MakeDevice(0x0A4D0048, "02:00:00:00:00:48", "Stay");

INSTANTIATE_TEST_SUITE_P(
    Rows, ConflictRule,
    ::testing::Values(
        ConflictRow{"PairInOneCycle_BothListedBetweenTheOthers",
                    {{0, BEFORE, ADD_APPENDED},
                     {0, UNIT_A, ADD_APPENDED},
                     {0, UNIT_B, ADD_REBUILT},
                     {0, AFTER, ADD_APPENDED}},
                    {"Before", "A", "B", "After"},
                    1},
        ConflictRow{"KnownPairNextCycleInTheOtherOrder_NothingChanges",
                    {{0, UNIT_A, ADD_APPENDED},
                     {0, UNIT_B, ADD_REBUILT},
                     {1, UNIT_B, ADD_KNOWN},
                     {0, UNIT_A, ADD_KNOWN}},
                    {"A", "B"},
                    1},
        ConflictRow{"NewPair_EntriesSilentInThisCycleGo",
                    {{0, BEFORE, ADD_APPENDED},
                     {0, UNIT_A, ADD_APPENDED},
                     {0, AFTER, ADD_APPENDED},
                     {1, AFTER, ADD_KNOWN},
                     {0, UNIT_B, ADD_REBUILT}},
                    {"After", "B"},
                    1},
        ConflictRow{"MovedDevice_OldEntryGoesTheOthersComeBack",
                    {{0, MOVER_OLD, ADD_APPENDED},
                     {0, STAY, ADD_APPENDED},
                     {1, MOVER_NEW, ADD_REBUILT},
                     {0, STAY, ADD_APPENDED},
                     {1, MOVER_NEW, ADD_KNOWN},
                     {0, STAY, ADD_KNOWN}},
                    {"Mover new", "Stay"},
                    1},
        ConflictRow{"KnownPartnerReturning_AppendedWithoutARebuild",
                    {{0, UNIT_A, ADD_APPENDED},
                     {0, UNIT_B, ADD_REBUILT},
                     {1, UNIT_A, ADD_KNOWN},
                     {0, AFTER, ADD_APPENDED},
                     {0, UNIT_B, ADD_KNOWN}},
                    {"A", "B", "After"},
                    1},
        ConflictRow{"ThirdOnTheAddress_TwoNewPairsOneRebuild",
                    {{0, UNIT_A, ADD_APPENDED},
                     {0, UNIT_B, ADD_REBUILT},
                     {0, UNIT_C, ADD_REBUILT},
                     {1, UNIT_C, ADD_KNOWN},
                     {0, UNIT_B, ADD_KNOWN},
                     {0, UNIT_A, ADD_KNOWN}},
                    {"A", "B", "C"},
                    3},
        // A flood of made-up conflicts is remembered only up to the cap, then turned away.
        ConflictRow{"ConflictsPastTheCap_TurnedAwayListKept",
                    {{0, UNIT_A, ADD_APPENDED},
                     {0, UNIT_B, ADD_REBUILT},
                     {0, UNIT_C, ADD_LIST_FULL},
                     {0, MakeDevice(0x0A4D0032, "02:00:00:00:00:04", "D"), ADD_LIST_FULL}},
                    {"A", "B"},
                    1,
                    2},
        ConflictRow{
            "ConflictWithNoRoomEvenAfterTheRebuild_TurnedAway",
            {{0, BEFORE, ADD_APPENDED}, {0, UNIT_A, ADD_APPENDED}, {0, UNIT_B, ADD_LIST_FULL}},
            {"Before", "A"},
            0,
            2}),
    RowName{});

TEST(ConflictRule, ClearForgetsThePairsSoANewSearchMeetsThemAfresh)
{
    CDeviceList list;
    list.BeginCycle();
    ASSERT_EQ(list.MergeReply(UNIT_A), ADD_APPENDED);
    ASSERT_EQ(list.MergeReply(UNIT_B), ADD_REBUILT);
    list.Clear();
    EXPECT_EQ(list.KnownConflictCount(), 0u);
    list.BeginCycle();
    EXPECT_EQ(list.MergeReply(UNIT_B), ADD_APPENDED);
    EXPECT_EQ(list.MergeReply(UNIT_A), ADD_REBUILT);
}

struct ListedRow
{
    const char* name;
    std::vector<Device_Description> replies; // one cycle, in this order
    std::vector<std::uint32_t> hostAddresses;
    std::vector<std::string> lines;
};

class ListedLines : public ::testing::TestWithParam<ListedRow>
{
};

TEST_P(ListedLines, MarksNameTheListedPartnersAndTheNetwork)
{
    const ListedRow& row = GetParam();
    CDeviceList list;
    list.SetHostNetworks(CHostNetworks(row.hostAddresses));
    list.BeginCycle();
    for (const auto& reply : row.replies)
        list.MergeReply(reply);
    std::vector<std::string> lines;
    for (const ListedDevice& listed : list.SnapshotListed())
        lines.push_back(DeviceLine(listed));
    EXPECT_EQ(lines, row.lines);
}

const std::vector<std::uint32_t> HOST = {0x0A4D0001};

INSTANTIATE_TEST_SUITE_P(
    Rows, ListedLines,
    ::testing::Values(
        ListedRow{"SameAddress",
                  {UNIT_A, UNIT_B},
                  HOST,
                  {"TSQ:  A  (same address as 02:00:00:00:00:02)",
                   "TSQ:  B  (same address as 02:00:00:00:00:01)"}},
        ListedRow{"SameMac",
                  {MOVER_OLD, MOVER_NEW},
                  HOST,
                  {"TSQ:  Mover old  (same MAC as 10.77.0.71)",
                   "TSQ:  Mover new  (same MAC as 10.77.0.70)"}},
        ListedRow{"ThreeOnOneAddress",
                  {UNIT_A, UNIT_B, UNIT_C},
                  HOST,
                  {"TSQ:  A  (same address as 02:00:00:00:00:02 and 02:00:00:00:00:03)",
                   "TSQ:  B  (same address as 02:00:00:00:00:01 and 02:00:00:00:00:03)",
                   "TSQ:  C  (same address as 02:00:00:00:00:01 and 02:00:00:00:00:02)"}},
        ListedRow{"FivePartners_ThreeNamed",
                  {UNIT_A, UNIT_B, UNIT_C, MakeDevice(0x0A4D0032, "02:00:00:00:00:04", "D"),
                   MakeDevice(0x0A4D0032, "02:00:00:00:00:05", "E")},
                  HOST,
                  {"TSQ:  A  (same address as 02:00:00:00:00:02, 02:00:00:00:00:03, "
                   "02:00:00:00:00:04 and 1 more)",
                   "TSQ:  B  (same address as 02:00:00:00:00:01, 02:00:00:00:00:03, "
                   "02:00:00:00:00:04 and 1 more)",
                   "TSQ:  C  (same address as 02:00:00:00:00:01, 02:00:00:00:00:02, "
                   "02:00:00:00:00:04 and 1 more)",
                   "TSQ:  D  (same address as 02:00:00:00:00:01, 02:00:00:00:00:02, "
                   "02:00:00:00:00:03 and 1 more)",
                   "TSQ:  E  (same address as 02:00:00:00:00:01, 02:00:00:00:00:02, "
                   "02:00:00:00:00:03 and 1 more)"}},
        ListedRow{"OutsideAndConflicting_BothMarks",
                  {MakeDevice(0xC0A80064, "02:00:00:00:00:64", "X"),
                   MakeDevice(0xC0A80064, "02:00:00:00:00:65", "Y")},
                  HOST,
                  {"TSQ:  X  (same address as 02:00:00:00:00:65)  (not on this computer's "
                   "networks)",
                   "TSQ:  Y  (same address as 02:00:00:00:00:64)  (not on this computer's "
                   "networks)"}},
        ListedRow{"ComputerWithoutAddress_EveryDeviceOutside",
                  {MakeDevice(0x0A4D0032, "02:00:00:00:00:64", "X")},
                  {},
                  {"TSQ:  X  (not on this computer's networks)"}}),
    RowName{});
} // namespace
