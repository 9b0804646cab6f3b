// A listed device that answers with other values: its line alone is rewritten in place, with
// its marks and their words as its tooltip, and the details follow when its line is selected.

#include "SearchTesting.h"

#include "search/ControlIds.h"
#include "search/DeviceListView.h"
#include "search/DeviceMarks.h"
#include "search/SearchEvents.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

namespace
{
using ::PrintTo;

const Device_Description PRESS = MakeDevice(0x0A4D0015, "00:1b:2c:00:00:15", "Press line 1");
const Device_Description DOCK = MakeDevice(0x0A4D0016, "00:1b:2c:00:00:16", "Dock");
const Device_Description DOCK_RENAMED = MakeDevice(0x0A4D0016, "00:1b:2c:00:00:16", "Dock east");
// The same device with a wider netmask; its address stays on the computer's network.
const Device_Description DOCK_WIDER =
    MakeDevice(0x0A4D0016, "00:1b:2c:00:00:16", "Dock", "TSQ", "A17-22", 0xFFFF0000);
const Device_Description FAR = MakeDevice(0xC0A80064, "02:00:00:00:00:64", "Far");
const Device_Description FAR_RENAMED = MakeDevice(0xC0A80064, "02:00:00:00:00:64", "Far west");
const Device_Description B_RENAMED = MakeDevice(UNIT_B.ipaddr, UNIT_B.macaddr, "B renamed");

const std::string SAME_ADDRESS_WORDS =
    "10.77.0.50 is used by 02:00:00:00:00:02 and 02:00:00:00:00:01: give one of them another "
    "address on its web page, with the other one unplugged";
const std::string FAR_WORDS =
    "192.168.0.100 is on network 192.168.0.0/24, this computer on 10.77.0.0/24: give the device "
    "an address on one of these on its web page, or this computer one on the device's network";

// A device list drawn on a recording window, the computer on 10.77.0.0/24.
struct CListOnWindow
{
    explicit CListOnWindow(const std::vector<Device_Description>& listed)
    {
        list.SetHostNetworks(CHostNetworks({0x0A4D0001}));
        for (const auto& device : listed)
            view.ListDevice(device);
    }

    CRecordingWindow window;
    CDeviceList list;
    CAnswerTracker answers;
    CDeviceListView view{list, answers, window};
};

struct ChangeRow
{
    const char* name;
    std::vector<Device_Description> listed;
    int selected;
    Device_Description reply;
    ListChange change;
    // What the window was asked to do after the reply, in order.
    std::vector<std::string> calls;
};

class ChangedDevice : public ::testing::TestWithParam<ChangeRow>
{
};

TEST_P(ChangedDevice, RewritesItsLineAloneAndTheDetailsWhenSelected)
{
    const ChangeRow& row = GetParam();
    CListOnWindow shown(row.listed);
    shown.window.SelectDeviceLine(row.selected);
    const std::vector<std::string> linesBefore = shown.window.Lines();
    const std::size_t logged = shown.window.Log().size();

    EXPECT_EQ(shown.view.ListDevice(row.reply), row.change);

    const std::vector<std::string> log = shown.window.Log();
    EXPECT_EQ(
        std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()),
        row.calls);
    EXPECT_EQ(shown.window.SelectedLine(), row.selected);
    // Every other line is as it was, and the rewritten one says what its entry says.
    const std::vector<std::string> lines = shown.window.Lines();
    ASSERT_EQ(lines.size(), linesBefore.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        ListedDevice listed;
        ASSERT_TRUE(shown.list.CopyListed(static_cast<std::int32_t>(i), listed));
        EXPECT_EQ(lines[i], DeviceLine(listed)) << "line " << i;
    }
}

std::string Line(int index, const std::string& text, const std::string& tip = {})
{
    return "SetDeviceLine " + std::to_string(index) + " " + text +
           (tip.empty() ? "" : " | tip: " + tip);
}

std::string Field(int id, const std::string& text)
{
    return CRecordingWindow::SetTextCall(id, text);
}

// The details of a selected device, in the order the window writes them.
std::vector<std::string> Details(const Device_Description& device, const std::string& mask)
{
    return {Field(IDC_IP_ADDRESS, FormatAddress(device.ipaddr)),
            Field(IDC_SUBNET_MASK, mask),
            Field(IDC_GATEWAY, FormatAddress(device.gateway)),
            Field(IDC_MAC_ADDRESS, device.macaddr),
            Field(IDC_DEVICE_TYPE, device.type),
            Field(IDC_SERIAL_NUMBER, device.sn),
            Field(IDC_DETAILS_CAPTION, "Device Details:  " + device.desc)};
}

std::vector<std::string> Then(std::vector<std::string> first, const std::vector<std::string>& rest)
{
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangedDevice,
    ::testing::Values(
        ChangeRow{"SameValues_NothingDrawn", {PRESS, DOCK}, 1, DOCK, ListChange::Known, {}},
        ChangeRow{"NewDescriptionUnselected_OnlyItsLine",
                  {PRESS, DOCK, FAR},
                  0,
                  DOCK_RENAMED,
                  ListChange::Changed,
                  {Line(1, "TSQ:  Dock east"), "GetSelectedDeviceLine"}},
        ChangeRow{"NewNetmaskSelected_LineAndDetails",
                  {PRESS, DOCK},
                  1,
                  DOCK_WIDER,
                  ListChange::Changed,
                  Then({Line(1, "TSQ:  Dock"), "GetSelectedDeviceLine"},
                       Details(DOCK_WIDER, "255.255.0.0"))},
        ChangeRow{
            "RenamedConflict_KeepsItsMarkAndWords",
            {UNIT_A, UNIT_B},
            0,
            B_RENAMED,
            ListChange::Changed,
            {Line(1, "TSQ:  B renamed  (same address as 02:00:00:00:00:01)", SAME_ADDRESS_WORDS),
             "GetSelectedDeviceLine"}},
        ChangeRow{"RenamedOutsideTheNetworks_KeepsItsMarkAndWords",
                  {PRESS, FAR},
                  0,
                  FAR_RENAMED,
                  ListChange::Changed,
                  {Line(1, "TSQ:  Far west  (not on this computer's networks)", FAR_WORDS),
                   "GetSelectedDeviceLine"}}),
    RowName{});

// Every line a search draws carries its marks' words as its tooltip, and an unmarked line none.
TEST(DeviceLineTips, MarkedLinesCarryTheirWords)
{
    CListOnWindow shown({PRESS, FAR, UNIT_A, UNIT_B});
    EXPECT_EQ(shown.window.Lines(),
              (std::vector<std::string>{"TSQ:  Press line 1",
                                        "TSQ:  Far  (not on this computer's networks)",
                                        "TSQ:  A  (same address as 02:00:00:00:00:02)",
                                        "TSQ:  B  (same address as 02:00:00:00:00:01)"}));
    EXPECT_EQ(shown.window.Snapshot().tips,
              (std::vector<std::string>{"", FAR_WORDS,
                                        "10.77.0.50 is used by 02:00:00:00:00:01 and "
                                        "02:00:00:00:00:02: give one of them another address on "
                                        "its web page, with the other one unplugged",
                                        SAME_ADDRESS_WORDS}));
}

// While a marked line is selected its words hold the status line against the search's cycle
// text; a failure, another line or a new search lets go of them.
struct HoldRow
{
    const char* name;
    int selected; // the user's line: 1 is marked, 0 is not
    std::function<void(CDeviceListView& view, CSearchEvents& events)> then;
    std::string status;
};

class StatusWords : public ::testing::TestWithParam<HoldRow>
{
};

TEST_P(StatusWords, HeldUntilTheUserOrAFailureTakesTheStatusLine)
{
    const HoldRow& row = GetParam();
    CListOnWindow shown({PRESS, FAR});
    const auto events = shown.view.SearchEvents();
    shown.window.UserSelectLine(row.selected);
    shown.view.OnDeviceSelChange();
    row.then(shown.view, *events);
    SearchCycleReport report;
    report.sent = true;
    events->OnCycleBegan(report);
    events->OnRequestSent(report);
    EXPECT_EQ(shown.window.Text(IDC_STATUS), row.status);
}

void Nothing(CDeviceListView&, CSearchEvents&) {}

INSTANTIATE_TEST_SUITE_P(
    Rows, StatusWords,
    ::testing::Values(
        HoldRow{"MarkedLine_WordsStayThroughTheNextCycle", 1, Nothing, FAR_WORDS},
        HoldRow{"UnmarkedLine_CycleTextAsEver", 0, Nothing, "Searching Network for Devices..."},
        HoldRow{"FailureOverwritesAndLetsGo", 1,
                [](CDeviceListView&, CSearchEvents& events) { events.OnNetworkPause(); },
                "Searching Network for Devices..."},
        HoldRow{"ItsChangeKeepsThemHeld", 1,
                [](CDeviceListView& view, CSearchEvents&) { view.ListDevice(FAR_RENAMED); },
                FAR_WORDS},
        HoldRow{"NewSearchLetsGo", 1,
                [](CDeviceListView& view, CSearchEvents&) { view.ClearDeviceList(); },
                "Searching Network for Devices..."},
        HoldRow{"ReleasedByAnAction", 1,
                [](CDeviceListView& view, CSearchEvents&) { view.ReleaseStatusWords(); },
                "Searching Network for Devices..."}),
    RowName{});

// The failure itself is on the status line, whatever was held.
TEST(StatusWords, FailureTextReplacesTheWords)
{
    CListOnWindow shown({PRESS, FAR});
    shown.window.UserSelectLine(1);
    shown.view.OnDeviceSelChange();
    ASSERT_EQ(shown.window.Text(IDC_STATUS), FAR_WORDS);
    shown.view.SearchEvents()->OnNetworkPause();
    EXPECT_EQ(shown.window.Text(IDC_STATUS), "PC Acquiring Network Address...Please Wait");
}
} // namespace

namespace
{
// Forwards to a recording window; the user selects a line once, just before the first cycle
// text reaches the window.
class CSelectionOnTheWay final : public CWindowOperations
{
public:
    void Apply(CWindowCall& call) override
    {
        if (!m_bSelected && call.kind == CWindowCall::Kind::SetDlgItemText &&
            call.strText == "Searching Network for Devices...")
        {
            m_bSelected = true;
            window.UserSelectLine(line);
            view->OnDeviceSelChange();
        }
        window.Apply(call);
    }

    CRecordingWindow window;
    CDeviceListView* view = nullptr;
    int line = -1;

private:
    bool m_bSelected = false;
};

// The cycle text was already on its way when the user selected a marked line: the line's words
// still end on top.
TEST(StatusWords, SelectionWhileTheCycleTextIsOnItsWayKeepsTheWords)
{
    CSelectionOnTheWay window;
    CDeviceList list;
    list.SetHostNetworks(CHostNetworks({0x0A4D0001}));
    CAnswerTracker answers;
    CDeviceListView view(list, answers, window);
    window.view = &view;
    window.line = 1;
    for (const auto& device : {PRESS, FAR})
        view.ListDevice(device);
    SearchCycleReport report;
    view.SearchEvents()->OnCycleBegan(report);
    EXPECT_EQ(window.window.Text(IDC_STATUS), FAR_WORDS);
    EXPECT_TRUE(view.StatusWordsHeld());
}
} // namespace
