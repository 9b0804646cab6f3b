// Selecting a marked line says on the status line what the marks mean and what to do; an
// unmarked line leaves the status line as it is.

#include "SearchTesting.h"

#include "search/ControlIds.h"
#include "search/DeviceMarks.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

namespace
{
using ::PrintTo;

// The replies of one cycle, the line the user picks and the exact status text expected for it.
struct SelectionRow
{
    const char* name;
    std::vector<Device_Description> replies; // one cycle, in this order
    // Index into the list after merging, from 0; in these rows it matches the position in
    // `replies`.
    int selected;
    std::string status; // empty: nothing to say
};

class MarkedSelection : public ::testing::TestWithParam<SelectionRow>
{
};

TEST_P(MarkedSelection, StatusLineSaysWhatToDo)
{
    const SelectionRow& row = GetParam();
    CDeviceList list;
    list.SetHostNetworks(CHostNetworks({0x0A4D0001}));
    list.BeginCycle();
    for (const auto& reply : row.replies)
        list.MergeReply(reply);
    ListedDevice selected;
    // A fatal check: without a copied entry, the comparison below would judge a default-made
    // device.
    ASSERT_TRUE(list.CopyListed(row.selected, selected));
    // The text is built from the copied entry and the list's networks alone, so no window is
    // needed here.
    EXPECT_EQ(DeviceMarksStatus(selected, list.HostNetworks()), row.status);
}

const Device_Description TWIN_EAST = MakeDevice(0x0A4D003C, "02:00:00:00:00:10", "East");
const Device_Description TWIN_WEST = MakeDevice(0x0A4D003D, "02:00:00:00:00:10", "West");
const Device_Description FACTORY = MakeDevice(0xC0A80064, "02:00:00:00:00:64", "Factory");
const Device_Description LOCAL = MakeDevice(0x0A4D0050, "02:00:00:00:00:80", "Local");

INSTANTIATE_TEST_SUITE_P(
    Rows, MarkedSelection,
    ::testing::Values(
        SelectionRow{"SameAddress",
                     {UNIT_A, UNIT_B},
                     1,
                     "10.77.0.50 is used by 02:00:00:00:00:02 and 02:00:00:00:00:01: give one of "
                     "them another address on its web page, with the other one unplugged"},
        SelectionRow{"SameMac",
                     {TWIN_EAST, TWIN_WEST},
                     0,
                     "MAC 02:00:00:00:00:10 answers from 10.77.0.60 and 10.77.0.61: two units "
                     "with one MAC address, or one unit on two addresses; unplug one to tell "
                     "which"},
        SelectionRow{"OutsideTheNetworks",
                     {LOCAL, FACTORY},
                     1,
                     "192.168.0.100 is on network 192.168.0.0/24, this computer on 10.77.0.0/24: "
                     "give the device an address on one of these on its web page, or this "
                     "computer one on the device's network"},
        SelectionRow{"Unmarked", {LOCAL, FACTORY}, 0, ""}),
    RowName{});
} // namespace

namespace
{
// The window's handler: the details as ever, then the marks' text on the status line; an
// unmarked line leaves the status line alone.
TEST(MarkedSelection, HandlerShowsDetailsThenTheMarksText)
{
    auto window = std::make_shared<CRecordingWindow>();
    CHostList hosts;
    auto state = CParvexState::Create(window, hosts.Source());
    for (const auto& reply : {LOCAL, UNIT_A, UNIT_B})
        state->View().ListDevice(reply);
    const int marked = 2;
    for (const int line : {0, marked})
    {
        SCOPED_TRACE(line);
        window->SelectDeviceLine(line);
        window->SetDlgItemText(IDC_STATUS, "before");
        state->View().OnDeviceSelChange();
        Device_Description shown;
        // The expected caption comes from the list's entry with the same index, so this also
        // checks that line and entry numbers agree.
        ASSERT_TRUE(state->DeviceList().CopyEntry(line, shown));
        EXPECT_EQ(window->Text(IDC_DETAILS_CAPTION), "Device Details:  " + shown.desc);
        EXPECT_EQ(window->Text(IDC_STATUS),
                  line == marked ? "10.77.0.50 is used by 02:00:00:00:00:02 and "
                                   "02:00:00:00:00:01: give one of them another address on its "
                                   "web page, with the other one unplugged"
                                 : "before");
    }
}
} // namespace
