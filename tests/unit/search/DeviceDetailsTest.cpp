/*
 * Checks how a device's details reach the window's seven detail controls, and how they are blanked
 * when there is no device to show. Devices are listed through the view, which writes to a
 * recording window. Tests note the length of the window's log, make one call on the view, and
 * compare what was logged after that point, so the order of the calls is checked too. The last
 * tests cover a selection change and clearing the list, where the window's lines must go before
 * the entries behind them.
 */
#include "SearchTesting.h"

#include "search/ControlIds.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
using ::PrintTo;

// The window and the host list are declared before the state built from them, so they are
// constructed first and the state member is released first. The test keeps its own pointer to the
// window to read the log.
struct Fixture
{
    std::shared_ptr<CRecordingWindow> window = std::make_shared<CRecordingWindow>();
    CHostList hosts;
    std::shared_ptr<CParvexState> state = CParvexState::Create(window, hosts.Source());

    // Lists the devices as the search worker does: each entry, then its line.
    void List(const std::vector<Device_Description>& devices)
    {
        // A failed ASSERT_EQ returns from List alone. The calling test carries on with fewer
        // devices, so its later checks may fail as a consequence.
        for (const auto& device : devices)
            ASSERT_EQ(state->View().ListDevice(device), ListChange::Appended);
    }
    // The calls logged from entry `from` on.
    std::vector<std::string> LogFrom(std::size_t from) const
    {
        // Keeps one copy of the log so that both iterators belong to the same vector. A start past
        // the end is cut back to the size and gives an empty result.
        const auto log = window->Log();
        return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
    }
};

// Blanking goes through the controls in another order than filling does: the caption, 1012, comes
// before netmask and gateway here but last when a device is shown. The space at the end of each
// entry is followed by the empty text.
const std::vector<std::string> BLANKING = {
    "SetDlgItemText 1007 ", "SetDlgItemText 1010 ", "SetDlgItemText 1008 ", "SetDlgItemText 1002 ",
    "SetDlgItemText 1012 ", "SetDlgItemText 1011 ", "SetDlgItemText 1013 ",
};

struct DetailsRow
{
    const char* name;
    Device_Description device;
    std::vector<std::string> calls; // in the order made
};

class ShowDetails : public ::testing::TestWithParam<DetailsRow>
{
};

TEST_P(ShowDetails, SevenControlsInOrder)
{
    const DetailsRow& row = GetParam();
    Fixture f;
    // The device under test is the second entry, so a view that ignored the index would show
    // "first" and fail.
    f.List({MakeDevice(0x01010101, "first"), row.device});
    const std::size_t mark = f.window->Log().size();

    f.state->View().ShowDeviceDetails(1);

    EXPECT_EQ(f.LogFrom(mark), row.calls);
}

// Addresses are read from the highest byte down: 0xC0A8010A is C0, A8, 01, 0A, so 192.168.1.10.
// Texts are passed on untrimmed, so the description " d " keeps its spaces after the caption's own
// two, and an empty serial number still gets its call.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShowDetails,
    ::testing::Values(
        DetailsRow{"WorkedExample",
                   MakeDevice(0xC0A8010A, "02:1a:2b:3c:4d:5e", "Press line 3", "TSQ", "A17-22",
                              0xFFFFFF00, 0xC0A80101),
                   {"SetDlgItemText 1007 192.168.1.10", "SetDlgItemText 1011 255.255.255.0",
                    "SetDlgItemText 1013 192.168.1.1", "SetDlgItemText 1010 02:1a:2b:3c:4d:5e",
                    "SetDlgItemText 1008 TSQ", "SetDlgItemText 1002 A17-22",
                    "SetDlgItemText 1012 Device Details:  Press line 3"}},
        DetailsRow{"TenAndAllOnes",
                   MakeDevice(0x0A010203, "m", "", "Corvane", "", 0xFFFFFFFF, 0),
                   {"SetDlgItemText 1007 10.1.2.3", "SetDlgItemText 1011 255.255.255.255",
                    "SetDlgItemText 1013 0.0.0.0", "SetDlgItemText 1010 m",
                    "SetDlgItemText 1008 Corvane", "SetDlgItemText 1002 ",
                    "SetDlgItemText 1012 Device Details:  "}},
        DetailsRow{"AddressAllOnes",
                   MakeDevice(0xFFFFFFFF, "x", " d ", "T", "s", 0, 0x0A000001),
                   {"SetDlgItemText 1007 255.255.255.255", "SetDlgItemText 1011 0.0.0.0",
                    "SetDlgItemText 1013 10.0.0.1", "SetDlgItemText 1010 x",
                    "SetDlgItemText 1008 T", "SetDlgItemText 1002 s",
                    "SetDlgItemText 1012 Device Details:   d "}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlankRow
{
    const char* name;
    std::int32_t index;
};

class BlankDetails : public ::testing::TestWithParam<BlankRow>
{
};

TEST_P(BlankDetails, AllSevenEmptyCaptionIncluded)
{
    Fixture f;
    f.List({MakeDevice(0x0A010203, "a"), MakeDevice(0x0A010204, "b")});
    // Fills the controls first, so that the empty texts checked below come from the blanking and
    // not from controls that were never written.
    f.state->View().ShowDeviceDetails(0);
    const std::size_t mark = f.window->Log().size();

    f.state->View().ShowDeviceDetails(GetParam().index);

    EXPECT_EQ(f.LogFrom(mark), BLANKING);
    for (const int id : {IDC_IP_ADDRESS, IDC_MAC_ADDRESS, IDC_DEVICE_TYPE, IDC_SERIAL_NUMBER,
                         IDC_DETAILS_CAPTION, IDC_SUBNET_MASK, IDC_GATEWAY})
        EXPECT_EQ(f.window->Text(id), "") << id;
}

// Two devices are listed, so 0 and 1 are valid and 2 is the first index past the end. Negative
// values other than -1 are treated no differently.
INSTANTIATE_TEST_SUITE_P(Rows, BlankDetails,
                         ::testing::Values(BlankRow{"MinusOne", -1}, BlankRow{"OtherNegative", -7},
                                           BlankRow{"PastTheEnd", 2}, BlankRow{"FarPast", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceSelChange, ShowsTheEntryOfTheSelectedLine)
{
    Fixture f;
    const auto second = MakeDevice(0x0A000002, "bb", "Second", "Corvane", "S2");
    f.List({MakeDevice(0x0A000001, "aa", "First"), second, MakeDevice(0x0A000003, "cc")});
    // Only moves the selection in the recording window. The view learns of it when
    // OnDeviceSelChange is called, and then asks the window for the line.
    f.window->UserSelectLine(1);

    f.state->View().OnDeviceSelChange();

    EXPECT_EQ(f.window->Text(IDC_IP_ADDRESS), "10.0.0.2");
    EXPECT_EQ(f.window->Text(IDC_MAC_ADDRESS), "bb");
    EXPECT_EQ(f.window->Text(IDC_DEVICE_TYPE), "Corvane");
    EXPECT_EQ(f.window->Text(IDC_SERIAL_NUMBER), "S2");
    EXPECT_EQ(f.window->Text(IDC_DETAILS_CAPTION), "Device Details:  Second");
    EXPECT_EQ(f.window->Log().back(), "SetDlgItemText 1012 Device Details:  Second");
}

TEST(DeviceSelChange, NoSelectedLineBlanksTheDetails)
{
    Fixture f;
    f.List({MakeDevice(0x0A000001, "aa")});
    f.state->View().ShowDeviceDetails(0);
    f.window->UserSelectLine(-1);
    const std::size_t mark = f.window->Log().size();

    f.state->View().OnDeviceSelChange();

    // The selection is asked for once, the answer is -1, and the same blanking follows as for an
    // index without an entry.
    std::vector<std::string> expected{"GetSelectedDeviceLine"};
    expected.insert(expected.end(), BLANKING.begin(), BLANKING.end());
    EXPECT_EQ(f.LogFrom(mark), expected);
}

TEST(ClearDeviceList, EmptiesListLinesCountAndDetailsLinesFirst)
{
    Fixture f;
    f.List({MakeDevice(0x0A000001, "aa"), MakeDevice(0x0A000002, "bb")});
    f.window->SelectDeviceLine(1);
    f.state->View().ShowDeviceDetails(1);
    // Until the lines are gone, every line must still find its entry.
    std::size_t entriesAtReset = 0;
    // The observer is told of a call before it takes effect as well as after. Counting at the
    // earlier moment shows that both entries still exist when the lines are about to go.
    f.window->SetObserver(
        [&](const std::string& call, bool applied, const CRecordingWindow::State&)
        {
            if (call == "ResetDeviceLines" && !applied)
                entriesAtReset = f.state->DeviceList().Snapshot().size();
        });
    const std::size_t mark = f.window->Log().size();

    f.state->View().ClearDeviceList();

    // The observer holds a reference to entriesAtReset, which is destroyed before the fixture, so
    // it is removed as soon as the call under test is done.
    f.window->SetObserver({});
    std::vector<std::string> expected{"ResetDeviceLines"};
    expected.insert(expected.end(), BLANKING.begin(), BLANKING.end());
    EXPECT_EQ(f.LogFrom(mark), expected);
    EXPECT_EQ(entriesAtReset, 2u);
    EXPECT_TRUE(f.state->DeviceList().Empty());
    EXPECT_EQ(f.state->View().DeviceCount(), 0);
    EXPECT_TRUE(f.window->Lines().empty());
    EXPECT_EQ(f.window->SelectedLine(), -1);
}
} // namespace
