// The search's merge rule, reply by reply and cycle by cycle: a new device is appended, a
// listed one changes nothing or, with other values, takes them in place, a conflict hides no
// device, a search meets each pair once, a device that moved leaves no old entry, and nothing grows
// past the cap.

#include "MergeTesting.h"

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

// One reply of a search, with the merge's outcome.
struct Step
{
    int newCycle; // 1: BeginCycle before this reply
    Device_Description reply;
    ListChange change;
};

// One scenario for the merge. The steps run against a single list, so each expected outcome
// depends on the replies before it, and reordering the steps changes the meaning of the row.
struct MergeRow
{
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> listed; // descriptions, in list order
    // Rows that leave this out run with the normal limit. A cap of 0 is treated as 1, so even then
    // the first device gets in and the second is turned away.
    std::size_t cap = MAX_LISTED_DEVICES;
};

class MergeRule : public ::testing::TestWithParam<MergeRow>
{
};

// Replays the steps and checks each reply three ways: the outcome returned, whether the callback
// ran, and that the list was still untouched when it ran. The final list is compared once, after
// the last step.
TEST_P(MergeRule, OutcomesAndList)
{
    const MergeRow& row = GetParam();
    CDeviceList list(row.cap);
    // The first cycle starts here, so a row whose steps all carry 0 plays out within one cycle. A
    // 1 on a later step starts the next cycle just before that reply.
    list.BeginCycle();
    for (std::size_t i = 0; i < row.steps.size(); ++i)
    {
        const Step& step = row.steps[i];
        if (step.newCycle)
            list.BeginCycle();
        // Taken anew for each step, because the callback has to see the list as the previous reply
        // left it, not as the row began.
        const std::vector<Device_Description> before = list.Snapshot();
        bool told = false;
        // The callback is the caller's chance to act while the old entries still stand. It reads
        // the list from inside MergeReply, so MergeReply has to allow a Snapshot call at that
        // point.
        const ListChange change = list.MergeReply(step.reply,
                                                  [&]
                                                  {
                                                      told = true;
                                                      EXPECT_EQ(list.Snapshot(), before)
                                                          << "told before the change, step " << i;
                                                  });
        EXPECT_EQ(change, step.change) << "step " << i;
        // Checks both directions: an outcome that rewrites listed lines must have run the
        // callback, and any other outcome must not have. A new ListChange value therefore needs a
        // matching answer from RewritesListedLines.
        EXPECT_EQ(told, RewritesListedLines(change)) << "step " << i;
    }
    std::vector<std::string> listed;
    for (const auto& entry : list.Snapshot())
        listed.push_back(entry.desc);
    // Compares order as well as content, since a device's place in the list is also the number of
    // its line in the window.
    EXPECT_EQ(listed, row.listed);
}

// A device is recognised by its address together with its MAC text, compared letter by letter. The
// same address with this MAC in capitals therefore counts as another device and gives a conflict,
// not a known reply.
const Device_Description ONE = MakeDevice(0xC0A8010A, "02:1a:2b:3c:4d:5e", "One");
// Its MAC also appears with ONE's address in the "Mixed" reply. That reply conflicts with ONE by
// address and with TWO by MAC, yet gives a single rebuild, and the same reply in the next cycle is
// simply known.
const Device_Description TWO = MakeDevice(0xC0A8010B, "02:1a:2b:3c:4d:5f", "Two");
const Device_Description THREE = MakeDevice(0x0A000001, "00:11:22:33:44:55", "Three", "Corvane");
const Device_Description FOUR = MakeDevice(0x0A000004, "02:00:00:00:00:04", "Four");
// Shares neither address nor MAC with the units, so it never takes part in a conflict itself. It
// shows what a rebuild does to bystanders.
const Device_Description BEFORE = MakeDevice(0x0A4D0028, "02:00:00:00:00:40", "Before");
// Its address is reused with another MAC to force a rebuild in a later cycle. That pushes silent
// entries such as A and B off the list without touching the pair remembered between them.
const Device_Description AFTER = MakeDevice(0x0A4D0029, "02:00:00:00:00:41", "After");
// Same MAC as MOVER_NEW at another address, as when a device gets a new address. In the second
// cycle MOVER_NEW answers first and the rebuild drops both "Mover old" and "Stay", since neither
// has answered yet. Stay's own reply then appends it again, while the old address never answers
// and stays gone.
const Device_Description MOVER_OLD = MakeDevice(0x0A4D0046, "02:00:00:00:00:20", "Mover old");
const Device_Description MOVER_NEW = MakeDevice(0x0A4D0047, "02:00:00:00:00:20", "Mover new");
const Device_Description STAY = MakeDevice(0x0A4D0048, "02:00:00:00:00:48", "Stay");

constexpr ListChange KNOWN = ListChange::Known;
// The device is already listed but its description, type, serial number, netmask or gateway
// differs. The entry is replaced at its index and needs no room, so this also works when the list
// is at its cap.
constexpr ListChange CHANGED = ListChange::Changed;
constexpr ListChange APPENDED = ListChange::Appended;
// A device that is not listed comes back while a partner from an already remembered pair is
// listed. It is added at the end with its mark, and the list is not rebuilt a second time for the
// same pair.
constexpr ListChange MARKED = ListChange::Marked;
// The reply forms a pair not met before in this search. Entries that have not answered in the
// current cycle are dropped, those that have stay in order, and the new device follows them.
constexpr ListChange REBUILT = ListChange::Rebuilt;
// The reply is turned away and the list stays as it was. With a cap of 2, A and B fill the list,
// so C on the same address gets this outcome even though it is a new conflict.
constexpr ListChange FULL = ListChange::Full;

// In NewPair_EntriesSilentInThisCycleGo the first cycle lists Before, A and After. In the second,
// After answers, then B arrives on A's address. The pair is new, so the list is rebuilt from those
// heard in this cycle: Before and A go, After stays, B is added, giving After, B. In
// ConflictWithNoRoomEvenAfterTheRebuild_TurnedAway, Before and A have both answered in the running
// cycle, so a rebuild would free no place under the cap of 2 and B is refused.
INSTANTIATE_TEST_SUITE_P(
    Replies, MergeRule,
    ::testing::Values(
        MergeRow{"EmptyList_Appended", {{0, ONE, APPENDED}}, {"One"}},
        MergeRow{"BothNew_AppendedLast",
                 {{0, ONE, APPENDED}, {0, TWO, APPENDED}, {0, THREE, APPENDED}},
                 {"One", "Two", "Three"}},
        MergeRow{"SameDevice_Known",
                 {{0, ONE, APPENDED}, {0, TWO, APPENDED}, {0, TWO, KNOWN}},
                 {"One", "Two"}},
        MergeRow{
            "SameDeviceOtherValues_ChangedInPlace",
            {{0, ONE, APPENDED},
             {0, TWO, APPENDED},
             {0, MakeDevice(TWO.ipaddr, TWO.macaddr, "Renamed", "Corvane", "X-1", 0xFFFF0000, 7),
              CHANGED},
             {1, MakeDevice(TWO.ipaddr, TWO.macaddr, "Renamed", "Corvane", "X-1", 0xFFFF0000, 7),
              KNOWN}},
            {"One", "Renamed"}},
        MergeRow{"MarkedDeviceRenamed_ChangedWithoutARebuild",
                 {{0, UNIT_A, APPENDED},
                  {0, UNIT_B, REBUILT},
                  {0, MakeDevice(UNIT_B.ipaddr, UNIT_B.macaddr, "B renamed"), CHANGED},
                  {1, UNIT_A, KNOWN}},
                 {"A", "B renamed"}},
        MergeRow{"SameAddressOtherMac_BothListed",
                 {{0, ONE, APPENDED},
                  {0, TWO, APPENDED},
                  {0, MakeDevice(ONE.ipaddr, "02:1a:2b:3c:4d:99", "Twin"), REBUILT}},
                 {"One", "Two", "Twin"}},
        MergeRow{"SameAddressMacInOtherCase_AConflict",
                 {{0, ONE, APPENDED},
                  {0, MakeDevice(ONE.ipaddr, "02:1A:2B:3C:4D:5E", "Upper"), REBUILT}},
                 {"One", "Upper"}},
        MergeRow{"NewAddressKnownMac_BothListed",
                 {{0, ONE, APPENDED},
                  {0, TWO, APPENDED},
                  {0, MakeDevice(0x0A0A0A0A, TWO.macaddr, "Moved"), REBUILT}},
                 {"One", "Two", "Moved"}},
        MergeRow{"AddressOfOneMacOfAnother_ConflictsWithBoth",
                 {{0, ONE, APPENDED},
                  {0, TWO, APPENDED},
                  {0, MakeDevice(ONE.ipaddr, TWO.macaddr, "Mixed"), REBUILT},
                  {1, MakeDevice(ONE.ipaddr, TWO.macaddr, "Mixed"), KNOWN}},
                 {"One", "Two", "Mixed"}},
        MergeRow{
            "EmptyMacTextIsATextLikeAnother",
            {{0, MakeDevice(1, "", "First"), APPENDED}, {0, MakeDevice(2, "", "Second"), REBUILT}},
            {"First", "Second"}},
        MergeRow{"PairInOneCycle_BothListedBetweenTheOthers",
                 {{0, BEFORE, APPENDED},
                  {0, UNIT_A, APPENDED},
                  {0, UNIT_B, REBUILT},
                  {0, AFTER, APPENDED}},
                 {"Before", "A", "B", "After"}},
        MergeRow{
            "KnownPairNextCycleInTheOtherOrder_NothingChanges",
            {{0, UNIT_A, APPENDED}, {0, UNIT_B, REBUILT}, {1, UNIT_B, KNOWN}, {0, UNIT_A, KNOWN}},
            {"A", "B"}},
        MergeRow{"NewPair_EntriesSilentInThisCycleGo",
                 {{0, BEFORE, APPENDED},
                  {0, UNIT_A, APPENDED},
                  {0, AFTER, APPENDED},
                  {1, AFTER, KNOWN},
                  {0, UNIT_B, REBUILT}},
                 {"After", "B"}},
        MergeRow{"MovedDevice_OldEntryGoesTheOthersComeBack",
                 {{0, MOVER_OLD, APPENDED},
                  {0, STAY, APPENDED},
                  {1, MOVER_NEW, REBUILT},
                  {0, STAY, APPENDED},
                  {1, MOVER_NEW, KNOWN},
                  {0, STAY, KNOWN}},
                 {"Mover new", "Stay"}},
        // The pair is remembered though both left the list: A comes back marked, with no rebuild.
        MergeRow{"KnownPartnerReturning_MarkedWithoutARebuild",
                 {{0, UNIT_A, APPENDED},
                  {0, UNIT_B, REBUILT},
                  {1, AFTER, APPENDED},
                  {0, MakeDevice(AFTER.ipaddr, "02:00:00:00:00:42", "Other"), REBUILT},
                  {0, UNIT_B, APPENDED},
                  {0, UNIT_A, MARKED}},
                 {"After", "Other", "B", "A"}},
        MergeRow{"ThirdOnTheAddress_TwoNewPairsOneRebuild",
                 {{0, UNIT_A, APPENDED},
                  {0, UNIT_B, REBUILT},
                  {0, UNIT_C, REBUILT},
                  {1, UNIT_C, KNOWN},
                  {0, UNIT_B, KNOWN},
                  {0, UNIT_A, KNOWN}},
                 {"A", "B", "C"}},
        MergeRow{"BelowCap_NewDeviceAppended",
                 {{0, ONE, APPENDED}, {0, TWO, APPENDED}, {0, THREE, APPENDED}},
                 {"One", "Two", "Three"},
                 3},
        MergeRow{"AtCap_NewDeviceTurnedAway",
                 {{0, ONE, APPENDED}, {0, TWO, APPENDED}, {0, THREE, APPENDED}, {0, FOUR, FULL}},
                 {"One", "Two", "Three"},
                 3},
        MergeRow{
            "AtCap_SameDeviceOtherValuesChangedInPlace",
            {{0, ONE, APPENDED},
             {0, TWO, APPENDED},
             {0, THREE, APPENDED},
             {0, MakeDevice(THREE.ipaddr, THREE.macaddr, "Renamed", "Corvane", "X-9"), CHANGED}},
            {"One", "Two", "Renamed"},
            3},
        MergeRow{"AtCap_KnownAddressOtherMacTurnedAway",
                 {{0, ONE, APPENDED},
                  {0, TWO, APPENDED},
                  {0, THREE, APPENDED},
                  {0, MakeDevice(ONE.ipaddr, FOUR.macaddr), FULL}},
                 {"One", "Two", "Three"},
                 3},
        MergeRow{"AtCap_KnownMacOtherAddressTurnedAway",
                 {{0, ONE, APPENDED},
                  {0, TWO, APPENDED},
                  {0, THREE, APPENDED},
                  {0, MakeDevice(FOUR.ipaddr, THREE.macaddr), FULL}},
                 {"One", "Two", "Three"},
                 3},
        MergeRow{"CapOne_EmptyListTakesTheFirst", {{0, ONE, APPENDED}}, {"One"}, 1},
        MergeRow{"CapOne_SecondTurnedAway", {{0, ONE, APPENDED}, {0, TWO, FULL}}, {"One"}, 1},
        MergeRow{"CapZeroCountsAsOne_EmptyListTakesTheFirst", {{0, ONE, APPENDED}}, {"One"}, 0},
        MergeRow{"CapZeroCountsAsOne_SecondTurnedAway",
                 {{0, ONE, APPENDED}, {0, TWO, FULL}},
                 {"One"},
                 0},
        // A flood of made-up conflicts is remembered only up to the cap, then turned away.
        MergeRow{"ConflictsPastTheCap_TurnedAwayListKept",
                 {{0, UNIT_A, APPENDED},
                  {0, UNIT_B, REBUILT},
                  {0, UNIT_C, FULL},
                  {0, MakeDevice(0x0A4D0032, "02:00:00:00:00:04", "D"), FULL}},
                 {"A", "B"},
                 2},
        MergeRow{"ConflictWithNoRoomEvenAfterTheRebuild_TurnedAway",
                 {{0, BEFORE, APPENDED}, {0, UNIT_A, APPENDED}, {0, UNIT_B, FULL}},
                 {"Before", "A"},
                 2}),
    RowName{});

// What the watch needs: the answering devices without a vanished one, whose pairs go with it.
TEST(MergeRule, ForgetRemovesTheDevicesAndTheirPairs)
{
    // No BeginCycle comes before these replies, so they count as one cycle and the two rebuilds
    // below drop nobody. The list is then Before, A, After, B, C.
    CDeviceList list;
    for (const auto& reply : {BEFORE, UNIT_A, AFTER})
        ASSERT_EQ(list.MergeReply(reply), ListChange::Appended);
    ASSERT_EQ(list.MergeReply(UNIT_B), ListChange::Rebuilt);
    ASSERT_EQ(list.MergeReply(UNIT_C), ListChange::Rebuilt);
    // Devices are named by address and MAC together, so B and C stay although they share A's
    // address. The last key matches no entry and must be passed over without harm.
    list.Forget(
        {{UNIT_A.ipaddr, UNIT_A.macaddr}, {BEFORE.ipaddr, BEFORE.macaddr}, {1, "unlisted"}});
    std::vector<std::string> listed;
    for (const auto& entry : list.Snapshot())
        listed.push_back(entry.desc);
    EXPECT_EQ(listed, (std::vector<std::string>{"After", "B", "C"}));
    // Indexes close up after a removal: C was at 4 and is now at 2. An index kept from before a
    // Forget call may point at another device.
    EXPECT_EQ(list.IndexOf(UNIT_C.ipaddr, UNIT_C.macaddr), 2);
    EXPECT_EQ(list.IndexOf(UNIT_A.ipaddr, UNIT_A.macaddr), -1);
    // B's pair with C stays: B, dropped by a rebuild, comes back marked. A's went with it.
    list.BeginCycle();
    // C answers first in the new cycle, so it survives the rebuild forced by the next reply. After
    // and B have been silent and are dropped.
    ASSERT_EQ(list.MergeReply(UNIT_C), ListChange::Known);
    ASSERT_EQ(list.MergeReply(MakeDevice(AFTER.ipaddr, "02:00:00:00:00:42", "Other")),
              ListChange::Rebuilt);
    // B is no longer listed, but its pair with C is still remembered and C is listed, so it
    // returns marked instead of causing a rebuild.
    EXPECT_EQ(list.MergeReply(UNIT_B), ListChange::Marked);
    // This is the proof that A's pairs were forgotten with it: A meets B and C as if for the first
    // time. Had the pairs been kept, the outcome would be Marked.
    EXPECT_EQ(list.MergeReply(UNIT_A), ListChange::Rebuilt);
}

// Ties a set of replies and the computer's own addresses to the exact text of the list lines,
// marks included.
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

// Builds each line from the list's entries with DeviceLine, without a window. The outcomes of the
// merges are ignored here, as MergeRule covers them.
TEST_P(ListedLines, MarksNameTheListedPartnersAndTheNetwork)
{
    const ListedRow& row = GetParam();
    CDeviceList list;
    // Set before the first reply, so that the entries can be judged against the computer's
    // networks. With no addresses at all, every device counts as outside.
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
