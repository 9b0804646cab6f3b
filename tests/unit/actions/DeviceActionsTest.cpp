/*
 * Checks how the action table and drop-down list are filled, and how Execute chooses a handler
 * from the selected device's kind and the drop-down position. Fake handlers note their own number
 * and the device they were given in two shared vectors, which outlive a single test and so are
 * cleared before each run. The last test covers the clicks for which no device can be read, where
 * a status text takes the place of a handler.
 */
#include "actions/DeviceActions.h"
#include "actions/LocateWorkers.h"

#include "ActionsTestKit.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// These tests start no worker and send nothing: the action table holds fake handlers.

namespace
{
using ::PrintTo;

std::vector<int> g_Handled;                  // which fake handler ran, in order
std::vector<DeviceIdentity> g_HandledDevice; // and the device it was given

std::int32_t HandlerZero(CParvexState*, const DeviceIdentity& device)
{
    g_Handled.push_back(0);
    g_HandledDevice.push_back(device);
    return 1;
}
std::int32_t HandlerOne(CParvexState*, const DeviceIdentity& device)
{
    g_Handled.push_back(1);
    g_HandledDevice.push_back(device);
    return 1;
}
} // namespace

TEST(PrepareActions, FillsTheDropDownListAndTheTable)
{
    kit::CMainWindow main;
    ActionTable actions{};
    actions::PrepareActions(main.State(), actions);

    const auto log = main.Window().Log();
    EXPECT_EQ(log, (std::vector<std::string>{"AddString Locate", "SetCurSel 0"}));
    const auto window = main.Window().Snapshot();
    EXPECT_EQ(window.comboEntries, std::vector<std::string>{"Locate"});
    EXPECT_EQ(window.comboSelection, 0);

    // The table has two entries although the drop-down list has one: both kinds share the Locate
    // line, and the device's kind decides which entry is used.
    EXPECT_EQ(actions[0].kind, DEVICE_KIND_T5);
    EXPECT_EQ(actions[0].handler, &StartLocateT5Worker);
    EXPECT_EQ(actions[1].kind, DEVICE_KIND_CORVANE);
    EXPECT_EQ(actions[1].handler, &StartLocateCorvaneWorker);
}

namespace
{
struct ExecuteRow
{
    const char* name;
    std::int32_t kind;
    std::vector<std::string> comboEntries; // added to drop-down 1019 before the click
    int comboSelection;
    bool swapTableKinds; // the table's kinds must play no part in the choice
    int handled;         // the handler that runs, or -1 for none
};

// The table index is the drop-down position, plus one for a Corvane. Position 0 therefore gives
// entry 0 for a T5 and entry 1 for a Corvane, while a Corvane at position 1 reaches 2, past the
// end. With nothing chosen, -1 plus one would give the valid index 0, so that case has to be
// refused before the sum is used.
const ExecuteRow EXECUTE_ROWS[] = {
    {"T5RunsTheChosenEntry", DEVICE_KIND_T5, {"Locate"}, 0, false, 0},
    {"CorvaneRunsTheEntryAfterTheChosenOne", DEVICE_KIND_CORVANE, {"Locate"}, 0, false, 1},
    {"TableKindsAreNotComparedForT5", DEVICE_KIND_T5, {"Locate"}, 0, true, 0},
    {"TableKindsAreNotComparedForCorvane", DEVICE_KIND_CORVANE, {"Locate"}, 0, true, 1},
    {"OtherKindRunsNothing", DEVICE_KIND_OTHER, {"Locate"}, 0, false, -1},
    {"UnknownKindRunsNothing", 7, {"Locate"}, 0, false, -1},
    {"NegativeKindRunsNothing", -1, {"Locate"}, 0, false, -1},
    {"NoActionChosenRunsNothing", DEVICE_KIND_CORVANE, {"Locate"}, -1, false, -1},
    {"PositionPastTheTableRunsNothing", DEVICE_KIND_CORVANE, {"Blink", "Locate"}, 1, false, -1},
    {"SecondPositionForT5", DEVICE_KIND_T5, {"Blink", "Locate"}, 1, false, 1},
};

class ExecuteChoice : public ::testing::TestWithParam<ExecuteRow>
{
};
} // namespace

TEST_P(ExecuteChoice, PicksTheTableEntryByKindAndPosition)
{
    const ExecuteRow& row = GetParam();
    kit::CMainWindow main;
    main.List(kit::DeviceOfKind(0x0A000001, DEVICE_KIND_OTHER, "other", "m0"));
    main.List(kit::DeviceOfKind(0xC0A8010A, row.kind, "chosen", "m1"));
    main.Window().UserSelectLine(1);
    for (const std::string& entry : row.comboEntries)
        main.Window().AddString(entry);
    main.Window().SetCurSel(row.comboSelection);
    // The set-up calls are logged too; only what comes after this point belongs to Execute.
    const std::size_t logBefore = main.Window().Log().size();

    ActionTable actions{ActionEntry{DEVICE_KIND_T5, &HandlerZero},
                        ActionEntry{DEVICE_KIND_CORVANE, &HandlerOne}};
    // Only the kinds change places, the handlers stay where they are, so the expected handler is
    // the same as without the swap.
    if (row.swapTableKinds)
        std::swap(actions[0].kind, actions[1].kind);
    g_Handled.clear();
    g_HandledDevice.clear();
    actions::OnExecute(main.State(), actions);

    EXPECT_EQ(g_Handled, row.handled < 0 ? std::vector<int>{} : std::vector<int>{row.handled});
    // The worker is told which device was selected at the click, by its address and MAC text.
    const std::vector<DeviceIdentity> told =
        row.handled < 0 ? std::vector<DeviceIdentity>{}
                        : std::vector<DeviceIdentity>{DeviceIdentity{0xC0A8010A, "m1"}};
    EXPECT_EQ(g_HandledDevice, told);
    EXPECT_TRUE(main.StatusTexts().empty()) << "Execute itself shows nothing for a device";
    const auto log = main.Window().Log();
    // Execute may only read the window; any other call fails here and is shown by its text.
    for (std::size_t i = logBefore; i < log.size(); ++i)
        EXPECT_TRUE(log[i] == "GetSelectedDeviceLine" || log[i] == "GetCurSel") << log[i];
}

INSTANTIATE_TEST_SUITE_P(Devices, ExecuteChoice, ::testing::ValuesIn(EXECUTE_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Execute, WithoutADeviceToReadSaysSoAndRunsNothing)
{
    const struct
    {
        const char* name;
        int listed;        // devices in the list and lines in the list box
        int extraLines;    // lines whose entries the search has already dropped
        int selectedLine;  // -1: none
        bool emptyTheList; // the search empties the list, its lines still shown
    } rows[] = {
        {"EmptyList", 0, 0, -1, false},
        {"NoLineSelected", 2, 0, -1, false},
        {"ListEmptiedAfterTheSelection", 2, 0, 1, true},
        {"SelectionPastTheList", 1, 2, 2, false},
    };
    for (const auto& row : rows)
    {
        // The rows share one test, so a failure needs the row's name to be traced.
        SCOPED_TRACE(row.name);
        kit::CMainWindow main;
        for (int i = 0; i < row.listed; ++i)
            main.List(kit::DeviceOfKind(0x0A000001u + static_cast<std::uint32_t>(i), DEVICE_KIND_T5,
                                        "d", "m" + std::to_string(i)));
        for (int i = 0; i < row.extraLines; ++i)
            main.Window().AddDeviceLine("TSQ:  gone");
        main.Window().UserSelectLine(row.selectedLine);
        // Has to follow the selection, because it saves the selected line and restores it after
        // emptying the list.
        if (row.emptyTheList)
            main.EmptyListKeepingLines();
        ActionTable prepared{};
        // Leaves Locate chosen, so the missing device is the only reason for nothing to run. The
        // real handlers land in a table that is not passed on; Execute gets the fakes, and no
        // worker can start.
        actions::PrepareActions(main.State(), prepared); // the drop-down list as the window opens
        const ActionTable actions{ActionEntry{DEVICE_KIND_T5, &HandlerZero},
                                  ActionEntry{DEVICE_KIND_CORVANE, &HandlerOne}};
        g_Handled.clear();
        actions::OnExecute(main.State(), actions);
        EXPECT_TRUE(g_Handled.empty());
        // Comparing the full history also proves that the message is written exactly once.
        EXPECT_EQ(main.StatusTexts(), std::vector<std::string>{"No Devices Available to locate"});
    }
}
