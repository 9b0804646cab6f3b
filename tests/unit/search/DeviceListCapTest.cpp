// The cap on the number of listed devices: what a full list keeps and forgets (the merge's
// outcomes at the cap are rows of the merge rule's table), and what the search worker shows
// when a cycle meets a full list.

#include "MergeTesting.h"
#include "SearchFixture.h"
#include "SearchTesting.h"

#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/SearchWorker.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"
#include "support/UdpPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

const Device_Description A = MakeDevice(0x0A000001, "02:00:00:00:00:01", "One");
const Device_Description B = MakeDevice(0x0A000002, "02:00:00:00:00:02", "Two");
const Device_Description C = MakeDevice(0x0A000003, "02:00:00:00:00:03", "Three");
const Device_Description D = MakeDevice(0x0A000004, "02:00:00:00:00:04", "Four");

TEST(DeviceListCap, ClearMakesRoomAndATurnedAwayDeviceIsNotRemembered)
{
    CDeviceList list(2);
    list.BeginCycle();
    ASSERT_EQ(list.MergeReply(A), ListChange::Appended);
    ASSERT_EQ(list.MergeReply(B), ListChange::Appended);
    ASSERT_EQ(list.MergeReply(C), ListChange::Full);
    // C left no trace: its address with another MAC text is no conflict, only one more device.
    EXPECT_EQ(list.MergeReply(MakeDevice(C.ipaddr, "02:00:00:00:00:99")), ListChange::Full);

    list.Clear();
    list.BeginCycle();
    EXPECT_EQ(list.MergeReply(C), ListChange::Appended);
    EXPECT_EQ(list.MergeReply(D), ListChange::Appended);
    EXPECT_EQ(list.MergeReply(A), ListChange::Full);
    EXPECT_EQ(list.Snapshot(), (std::vector<Device_Description>{C, D}));
}

TEST(DeviceListCap, DefaultCapIsMaxListedDevices)
{
    CDeviceList list;
    ASSERT_EQ(list.MaxEntries(), MAX_LISTED_DEVICES);
    list.BeginCycle();
    for (std::uint32_t i = 0; i < MAX_LISTED_DEVICES; ++i)
        ASSERT_EQ(list.MergeReply(MakeDevice(0x64400000u + i, "m" + std::to_string(i))),
                  ListChange::Appended)
            << i;
    EXPECT_EQ(list.MergeReply(MakeDevice(0x0B000000u, "new")), ListChange::Full);
    EXPECT_EQ(list.MergeReply(MakeDevice(0x64400000u, "m0")), ListChange::Known);
    EXPECT_EQ(list.MergeReply(MakeDevice(0x64400000u + 65535, "m65535")), ListChange::Known);
    // Every listed device answered in this cycle, so even a rebuild would find no room.
    EXPECT_EQ(list.MergeReply(MakeDevice(0x64400000u + 7, "other")), ListChange::Full);
    EXPECT_EQ(list.Size(), MAX_LISTED_DEVICES);
}

struct FullTextRow
{
    const char* name;
    std::size_t cap;
    std::string text;
};

class ListFullStatus : public ::testing::TestWithParam<FullTextRow>
{
};

TEST_P(ListFullStatus, NamesTheCap)
{
    EXPECT_EQ(ListFullText(GetParam().cap), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ListFullStatus,
    ::testing::Values(
        FullTextRow{"Production", MAX_LISTED_DEVICES,
                    "Device list full - 65536 devices listed; further devices are not shown"},
        FullTextRow{"Small", 2,
                    "Device list full - 2 devices listed; further devices are not shown"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search worker with a list capped at two devices, against devices played on the isolated
// network.
const std::string SEARCHING = "SetDlgItemText 1005 Searching Network for Devices...";
const std::string ENDING = "SetDlgItemText 1005 Busy Ending Search...Please Wait";
const std::string STOPPED = "SetDlgItemText 1005 Device Search Stopped by User";
const std::string BUTTON_START = "SetDlgItemText 1004 Start Search";
const std::string FULL =
    "SetDlgItemText 1005 Device list full - 2 devices listed; further devices are not shown";
constexpr std::size_t SMALL_CAP = 2;

const std::string REPLY_1 = MakeReply(0x0A4D0041, "02:00:00:00:00:41", "First");
const std::string REPLY_2 = MakeReply(0x0A4D0042, "02:00:00:00:00:42", "Second");
const std::string REPLY_3 = MakeReply(0x0A4D0043, "02:00:00:00:00:43", "Third");
const std::string REPLY_4 = MakeReply(0x0A4D0044, "02:00:00:00:00:44", "Fourth");
const std::vector<std::string> TWO_LINES = {"TSQ:  First", "TSQ:  Second"};

// The log up to the `n`-th (from 1) entry equal to `call`, that entry left out.
std::vector<std::string> LogBefore(const std::vector<std::string>& log, const std::string& call,
                                   int n)
{
    auto end = log.begin();
    for (; end != log.end(); ++end)
        if (*end == call && --n == 0)
            break;
    return {log.begin(), end};
}

// A search whose list holds only SMALL_CAP devices, against one device answering to any address.
class CappedSearch : public CSearchFixture
{
protected:
    CappedSearch() : CSearchFixture(SMALL_CAP) {}

    CFakeDevice& Devices(CFakeDevice::Script script, std::chrono::milliseconds delay = 0ms)
    {
        return Device(ANY_ADDRESS, std::move(script), delay);
    }
};

TEST_F(CappedSearch, FullListTurnsNewDevicesAwayWithTheTextOnceEachCycleAndKnownStayListed)
{
    Devices([](int) { return std::vector<std::string>{REPLY_1, REPLY_2, REPLY_3, REPLY_4}; });
    m_pState->OnInitDialog();

    // Once the third cycle begins, the second one has merged all its replies.
    ASSERT_TRUE(m_pWindow->WaitForCall(SEARCHING, 5, 10s))
        << ::testing::PrintToString(m_pWindow->Log());
    const auto log = LogBefore(m_pWindow->Log(), SEARCHING, 5);
    const std::vector<std::string> firstCycle = {SEARCHING,
                                                 SEARCHING,
                                                 "AddDeviceLine TSQ:  First",
                                                 "SelectDeviceLine 0",
                                                 "SetDlgItemText 1007 10.77.0.65",
                                                 "SetDlgItemText 1011 255.255.255.0",
                                                 "SetDlgItemText 1013 0.0.0.0",
                                                 "SetDlgItemText 1010 02:00:00:00:00:41",
                                                 "SetDlgItemText 1008 TSQ",
                                                 "SetDlgItemText 1002 SN1",
                                                 "SetDlgItemText 1012 Device Details:  First",
                                                 "AddDeviceLine TSQ:  Second",
                                                 FULL};
    ASSERT_GE(log.size(), 8 + firstCycle.size());
    EXPECT_EQ(std::vector<std::string>(log.begin() + 8, log.begin() + 8 + 13), firstCycle)
        << "two devices turned away, one text";
    // The second cycle: both listed devices again, known; the other two turned away again.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 8 + 13, log.end()),
              (std::vector<std::string>{SEARCHING, SEARCHING, FULL}));
    EXPECT_EQ(m_pWindow->Lines(), TWO_LINES);
    EXPECT_EQ(m_pState->DeviceList().Snapshot().size(), SMALL_CAP);
    EXPECT_EQ(m_pWindow->SelectedLine(), 0);
    EXPECT_EQ(m_pState->View().DeviceCount(), 2);
}

TEST_F(CappedSearch, ConflictAtTheCapIsTurnedAwayLikeANewDeviceAndTheListStays)
{
    const std::string intruder = MakeReply(0x0A4D0041, "02:00:00:00:00:99", "Intruder");
    Devices(
        [intruder](int request)
        {
            if (request == 1)
                return std::vector<std::string>{REPLY_1, REPLY_2, intruder, REPLY_3};
            return std::vector<std::string>{REPLY_1, REPLY_2, REPLY_3};
        });
    m_pState->OnInitDialog();

    ASSERT_TRUE(m_pWindow->WaitForCall(FULL, 3, 10s)) << ::testing::PrintToString(m_pWindow->Log());
    const auto log = m_pWindow->Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "ResetDeviceLines"), 1) << "once at the start";
    // Cycle 1 fills the list and turns Third away; cycle 2 finds no room for the intruder
    // beside the two that answered, so it is turned away as Third is, once a cycle; cycle 3
    // as cycle 1.
    std::vector<std::string> statuses;
    for (const auto& call : log)
        if (call.rfind("SetDlgItemText 1005 ", 0) == 0 || call == "ResetDeviceLines")
            statuses.push_back(call);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"ResetDeviceLines", SEARCHING, SEARCHING, FULL, SEARCHING,
                                        SEARCHING, FULL, SEARCHING, SEARCHING, FULL}));
    EXPECT_EQ(m_pWindow->Lines(), TWO_LINES);
}

TEST_F(CappedSearch, DevicesTurnedAwayAfterAStopClickShowTheTextAndTheSearchStillEnds)
{
    // Replies come late enough for the stop click to land between a request and its replies;
    // the first reply after the click is a device turned away, and the stop is read after it.
    Devices(
        [](int request)
        {
            if (request == 0)
                return std::vector<std::string>{REPLY_1, REPLY_2, REPLY_3};
            return std::vector<std::string>{REPLY_3, REPLY_1, REPLY_2};
        },
        500ms);
    m_pState->OnInitDialog();
    ASSERT_TRUE(m_pWindow->WaitForCall(FULL, 1, 5s));
    ASSERT_TRUE(m_pWindow->WaitForCall(SEARCHING, 4, 5s)) << "the second request went out";

    m_pState->Session().OnSearchButtonClicked();
    ASSERT_TRUE(m_pWindow->WaitForCall(STOPPED, 1, 6s));
    ASSERT_TRUE(m_pState->Workers().WaitForAll(2s));

    EXPECT_EQ(m_Devices.front()->Requests(), 2) << "no cycle after the stop";
    const auto log = m_pWindow->Log();
    const auto ending = std::find(log.begin(), log.end(), ENDING);
    ASSERT_NE(ending, log.end());
    EXPECT_EQ(std::vector<std::string>(ending, log.end()),
              (std::vector<std::string>{ENDING, FULL, BUTTON_START, STOPPED}));
    EXPECT_EQ(m_pWindow->Lines(), TWO_LINES);
    EXPECT_EQ(m_pWindow->Text(IDC_SEARCH_BUTTON), "Start Search");
}
} // namespace
