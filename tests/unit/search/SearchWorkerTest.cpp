// The search worker against devices played on the isolated network, seen through the
// recording window. Each test listens on a port of its own, so tests may run side by side.

#include "SearchFixture.h"
#include "SearchTesting.h"

#include "search/ControlIds.h"
#include "search/DeviceMarks.h"
#include "search/SearchLoop.h"
#include "search/SearchWorker.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"
#include "support/UdpPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// Log entries as the recording window writes them: call, control number, text. Number 1005 is the
// status line and 1004 the search button. A cycle whose request goes out writes its searching text
// twice, so the fifth SEARCHING belongs to the third cycle; a cycle whose send fails writes it
// once, followed by NO_NETWORK.
const std::string SEARCHING = "SetDlgItemText 1005 Searching Network for Devices...";
const std::string SEARCHING_BOTH =
    "SetDlgItemText 1005 Searching Network + Custom Broadcast for Devices...";
const std::string SEARCHING_CUSTOM =
    "SetDlgItemText 1005 Searching Custom Broadcast for Devices...";
const std::string NO_NETWORK = "SetDlgItemText 1005 PC Acquiring Network Address...Please Wait";
const std::string ENDING = "SetDlgItemText 1005 Busy Ending Search...Please Wait";
const std::string BUTTON_START = "SetDlgItemText 1004 Start Search";
const std::string BUTTON_STOP = "SetDlgItemText 1004 Stop Search";
const std::string STOPPED = "SetDlgItemText 1005 Device Search Stopped by User";

// The same value as the fixture's ANY_ADDRESS, at namespace scope so that free functions can use
// it too.
constexpr std::uint32_t ANY = 0;

// The calls that empty the list and then the details, in order. An empty text leaves the space
// after the control's number, so that trailing space is part of the expected entry.
const std::vector<std::string> CLEARED = {
    "ResetDeviceLines",     "SetDlgItemText 1007 ", "SetDlgItemText 1010 ", "SetDlgItemText 1008 ",
    "SetDlgItemText 1002 ", "SetDlgItemText 1012 ", "SetDlgItemText 1011 ", "SetDlgItemText 1013 ",
};

// The details fields as the window shows them for one device.
void ExpectDetails(const CRecordingWindow::State& shown, const std::string& ip,
                   const std::string& mac, const std::string& type, const std::string& sn,
                   const std::string& desc)
{
    EXPECT_EQ(shown.Text(IDC_IP_ADDRESS), ip);
    // Mask and gateway are constants here because the replies in these tests are made without
    // giving either of them.
    EXPECT_EQ(shown.Text(IDC_SUBNET_MASK), "255.255.255.0");
    EXPECT_EQ(shown.Text(IDC_GATEWAY), "0.0.0.0");
    EXPECT_EQ(shown.Text(IDC_MAC_ADDRESS), mac);
    EXPECT_EQ(shown.Text(IDC_DEVICE_TYPE), type);
    EXPECT_EQ(shown.Text(IDC_SERIAL_NUMBER), sn);
    EXPECT_EQ(shown.Text(IDC_DETAILS_CAPTION), "Device Details:  " + desc);
}

// What the status line said, in turn.
std::vector<std::string> StatusesShown(const CRecordingWindow::State& shown)
{
    // An empty text yields just "SetDlgItemText 1005 ", the start shared by all entries of the
    // status line, and the loop keeps the entries that begin with it.
    const std::string prefix = CRecordingWindow::SetTextCall(IDC_STATUS, "");
    std::vector<std::string> statuses;
    for (const auto& call : shown.log)
        if (call.text.rfind(prefix, 0) == 0)
            statuses.push_back(call.text);
    return statuses;
}

// The log's first calls: the opening empties the list and the details before anything shows.
void ExpectOpeningCleared(const CRecordingWindow::State& shown)
{
    std::vector<std::string> first;
    // Bounded by both sizes, so a log that is still too short shows up as a readable mismatch and
    // not as a read past its end.
    for (std::size_t k = 0; k < shown.log.size() && k < CLEARED.size(); ++k)
        first.push_back(shown.log[k].text);
    EXPECT_EQ(first, CLEARED);
}

CFakeDevice::Script Always(std::string reply)
{
    // The lambda holds its own copy of the reply, since the device calls the script long after the
    // caller's temporary string has gone.
    return [reply](int) { return std::vector<std::string>{reply}; };
}

// Answers the first request only, as a device that later falls silent.
CFakeDevice::Script FirstRequestOnly(std::string reply)
{
    // Later requests get an empty set of replies: the device still hears and counts them but sends
    // nothing.
    return [reply](int request)
    { return request == 0 ? std::vector<std::string>{reply} : std::vector<std::string>{}; };
}

// The time at which the `n`-th (from 1) log entry equal to `call` was made.
Clock::time_point TimeOf(const CRecordingWindow::State& state, const std::string& call, int n)
{
    // The count goes down only on entries whose text matches, because && skips the decrement
    // otherwise. With n = 2 the first match leaves 1 and the second reaches 0, so the second one's
    // time is returned.
    for (const auto& entry : state.log)
        if (entry.text == call && --n == 0)
            return entry.at;
    // A non-fatal failure, since gtest's fatal assertions can't be used in a function that returns
    // a value. The caller goes on with a default time point, but the test has already failed.
    ADD_FAILURE() << "no such call: " << call;
    return {};
}

// Besides the search, checks at every change of the window that no reader could find a line
// without its entry.
class SearchWorker : public CSearchFixture
{
protected:
    void SetUp() override
    {
        CSearchFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // look for it before it goes on.
        if (HasFatalFailure())
            return;
        // Installed once the base has created the state, because the check reads the state's
        // device list through `m_pState`.
        m_pWindow->SetObserver(
            [this](const std::string& call, bool applied, const CRecordingWindow::State& shown)
            { CheckLinesHaveTheirEntries(call, applied, shown); });
    }

    void TearDown() override
    {
        if (!m_pState)
            return;
        // The base closes the state and waits for the worker while the observer is still in place,
        // so the last changes are checked too. Removing the observer afterwards matters because it
        // captures `this`, and the window is shared.
        CSearchFixture::TearDown();
        m_pWindow->SetObserver({});
        // The observer writes the text under this lock from whichever thread changes the window,
        // so the final read takes it as well.
        std::lock_guard lock(m_ViolationLock);
        EXPECT_EQ(m_strViolation, "") << "a reader could have found a line without its entry";
    }

    // At every moment a reader could look, line k shows entry k.
    void CheckLinesHaveTheirEntries(const std::string& call, bool applied,
                                    const CRecordingWindow::State& shown)
    {
        // Reads entries by index until CopyListed finds none, and turns each into the text its
        // line should have. Working on copies keeps the comparison free of the list's own locking.
        std::vector<std::string> entries;
        ListedDevice listed;
        for (std::int32_t k = 0; m_pState->DeviceList().CopyListed(k, listed); ++k)
            entries.push_back(DeviceLine(listed));
        // Driven by the lines and not by the entries: an entry that has no line yet is allowed,
        // but a line with no entry or with another entry's text is a violation.
        for (std::size_t k = 0; k < shown.lines.size(); ++k)
        {
            // With its marks: a line whose marks changed is drawn afresh.
            if (k < entries.size() && entries[k] == shown.lines[k])
                continue;
            // Only the first violation is kept, as later ones tend to follow from it. It is stored
            // here and judged once in TearDown.
            std::lock_guard lock(m_ViolationLock);
            if (m_strViolation.empty())
                m_strViolation = (applied ? "after " : "before ") + call + ": line " +
                                 std::to_string(k) + " '" + shown.lines[k] + "'";
        }
    }

    std::mutex m_ViolationLock;
    std::string m_strViolation;
};

TEST_F(SearchWorker, OpeningListsDevicesInArrivalOrderFirstSelectedEachOnce)
{
    // Delays of 0, 150 and 300 ms set the arrival order within one cycle, well inside its 2 s wait
    // for further replies.
    Device(ANY, Always(MakeReply(0x0A4D0015, "02:00:00:00:00:15", "One", "TSQ", "S-1")));
    Device(ANY, Always(MakeReply(0x0A4D0016, "02:00:00:00:00:16", "Two", "Corvane", "S-2")), 150ms);
    Device(ANY, Always(MakeReply(0x0A4D0017, "02:00:00:00:00:17", "Three", "Other", "S-3")), 300ms);
    // These two play no device: with an empty script they just record requests, each bound to one
    // broadcast address, so the test can tell which destination a request used.
    CFakeDevice& allOnes = Device(0xFFFFFFFF, {});
    CFakeDevice& subnet = Device(isolated::SUBNET_BROADCAST, {});
    // Settings left over from before the window opened, which the opening resets.
    m_pState->Plan().SetCustomBroadcast(isolated::LOOPBACK);
    m_pState->Plan().SetBroadcastMode(BROADCAST_BOTH);
    m_Hosts.Set({isolated::HOST_ADDRESS, isolated::HOST_ADDRESS});
    // The rotation takes in the two host addresses and gives up one, which leaves 1. Without
    // something left over, the count of 0 expected after the opening would prove nothing.
    m_pState->Plan().SubnetRotation().PopSubnetBroadcast();
    ASSERT_EQ(m_pState->Plan().SubnetRotation().GetSubnetCount(), 1);

    m_pState->OnInitDialog();

    EXPECT_FALSE(m_pState->Session().GetStopSearch());
    EXPECT_TRUE(m_pState->Session().IsSearchRunning());
    EXPECT_EQ(m_pState->Plan().GetBroadcastMode(), BROADCAST_STANDARD);
    EXPECT_EQ(m_pState->Plan().GetCustomBroadcast(), 0xFFFFFFFFu);
    EXPECT_EQ(m_pState->Plan().SubnetRotation().GetSubnetCount(), 0)
        << "attempt 0 of mode 2 takes no subnet";

    // Once the third cycle begins, the second cycle's replies have all been merged.
    ASSERT_TRUE(m_pWindow->WaitForCall(SEARCHING, 5, 10s))
        << ::testing::PrintToString(m_pWindow->Log());
    // One snapshot serves the checks on lines, details and counts below, so they describe the same
    // moment although the worker keeps running.
    const auto shown = m_pWindow->Snapshot();
    ExpectOpeningCleared(shown);
    const std::vector<std::string> lines = {"TSQ:  One", "Corvane:  Two", "Other:  Three"};
    EXPECT_EQ(shown.lines, lines);
    EXPECT_EQ(shown.selectedLine, 0);
    ExpectDetails(shown, "10.77.0.21", "02:00:00:00:00:15", "TSQ", "S-1", "One");
    EXPECT_EQ(shown.Text(IDC_STATUS), "Searching Network for Devices...");
    EXPECT_EQ(shown.Text(IDC_SEARCH_BUTTON), "Stop Search");
    // A handler for a changed selection would have to ask the window for its selected line, and
    // that call would be in the log.
    EXPECT_EQ(shown.Count("GetSelectedDeviceLine"), 0) << "no selection-change handler ran";
    EXPECT_EQ(shown.Count("SelectDeviceLine 0"), 1) << "the search selects the first line once";
    EXPECT_EQ(shown.Count("SetDlgItemText 1007 10.77.0.21"), 1) << "and shows it once";
    EXPECT_EQ(shown.Count("ResetDeviceLines"), 1) << "only the opening emptied the list";
    for (const std::string& line : lines)
        EXPECT_EQ(shown.Count("AddDeviceLine " + line), 1) << "each listed once: " << line;

    // Attempt 0 went to 255.255.255.255, attempt 1 to the subnet broadcast.
    ASSERT_TRUE(subnet.WaitForRequests(1, 2s));
    ASSERT_EQ(allOnes.Requests(), 1) << "attempt 3 is the next to go there";
    EXPECT_LT(allOnes.RequestTimes()[0], subnet.RequestTimes()[0]);
}

TEST_F(SearchWorker, ConflictListsBothMarkedOnceAndTheCycleGoesOn)
{
    const std::uint32_t shared = 0x0A4D0020;
    Device(ANY, Always(MakeReply(shared, "02:00:00:00:00:20", "Kept")));
    // Same address, another MAC text.
    Device(ANY, FirstRequestOnly(MakeReply(shared, "02:00:00:00:00:21", "Intruder")), 150ms);

    m_pState->OnInitDialog();

    ASSERT_TRUE(m_pWindow->WaitForCall(SEARCHING, 6, 10s));
    const auto shown = m_pWindow->Snapshot();
    // Both lines drawn afresh with their marks, once; the device that fell silent stays
    // listed, as any device does.
    const std::vector<std::string> marked = {"TSQ:  Kept  (same address as 02:00:00:00:00:21)",
                                             "TSQ:  Intruder  (same address as 02:00:00:00:00:20)"};
    EXPECT_EQ(shown.lines, marked);
    // Each with its marks' words as its tooltip.
    const std::string advice = ": give one of them another address on its web page, with the "
                               "other one unplugged";
    // The tooltip names the line's own MAC first, so the two texts differ in the order of the
    // MACs.
    const std::vector<std::string> added = {
        "AddDeviceLine " + marked[0] + " | tip: 10.77.0.32 is used by 02:00:00:00:00:20 and " +
            "02:00:00:00:00:21" + advice,
        "AddDeviceLine " + marked[1] + " | tip: 10.77.0.32 is used by 02:00:00:00:00:21 and " +
            "02:00:00:00:00:20" + advice};
    EXPECT_EQ(shown.Count("ResetDeviceLines"), 2) << "once at the opening, once for the marks";
    for (const std::string& line : added)
        EXPECT_EQ(shown.Count(line), 1) << line;
    // The selection stays on Kept, whose details were shown once and still are.
    EXPECT_EQ(shown.selectedLine, 0);
    ExpectDetails(shown, "10.77.0.32", "02:00:00:00:00:20", "TSQ", "SN1", "Kept");
    EXPECT_EQ(shown.Count("SetDlgItemText 1007 10.77.0.32"), 1);
    EXPECT_EQ(shown.Text(IDC_STATUS), "Searching Network for Devices...");
    // The redraw's own order: the old lines go before the marked ones come, and the selection
    // is put back after them.
    std::vector<std::string> redraw;
    int resets = 0;
    for (const auto& call : shown.log)
    {
        // The comparison adds 1 for each reset. From the second reset on, the first four calls are
        // kept: the reset itself, two lines and the selection.
        resets += call.text == "ResetDeviceLines";
        if (resets == 2 && redraw.size() < 4)
            redraw.push_back(call.text);
    }
    EXPECT_EQ(redraw, (std::vector<std::string>{"ResetDeviceLines", added[0], added[1],
                                                "SelectDeviceLine 0"}));
    // The conflict did not end the cycle: it waited its 2 s for more replies.
    ASSERT_TRUE(m_pWatcher->WaitForRequests(2, 2s));
    const auto requests = m_pWatcher->RequestTimes();
    // A cycle lasts until 2 s have passed since its last reply, so the next request can't follow
    // sooner than that. A conflict that cut the cycle short would show as a smaller gap.
    EXPECT_GE(requests[1] - requests[0], 2000ms);
}

TEST_F(SearchWorker, DeviceThatChangesItsAddressReplacesItsOldEntryInTheSameCycle)
{
    Device(ANY,
           [](int request)
           {
               const std::uint32_t ip = request == 0 ? 0x0A4D001F : 0x0A4D0020;
               return std::vector<std::string>{MakeReply(ip, "02:00:00:00:00:1f", "Mover")};
           });

    m_pState->OnInitDialog();

    // Waiting for the old address first proves that it was listed and shown before the new one
    // replaced it.
    ASSERT_TRUE(m_pWindow->WaitForText(IDC_IP_ADDRESS, "10.77.0.31", 5s));
    ASSERT_TRUE(m_pWindow->WaitForText(IDC_IP_ADDRESS, "10.77.0.32", 8s));
    const auto shown = m_pWindow->Snapshot();
    EXPECT_EQ(shown.lines, std::vector<std::string>{"TSQ:  Mover"}) << "no partner left to name";
    EXPECT_EQ(shown.Count("ResetDeviceLines"), 2) << "once at the start, once for the conflict";
    // Once for each address. The line's text is the same both times, since it shows type and
    // description but no address.
    EXPECT_EQ(shown.Count("AddDeviceLine TSQ:  Mover"), 2);
    // The watcher's own thread may log the request a moment after the reply was shown.
    EXPECT_TRUE(m_pWatcher->WaitForRequests(2, 2s));
    EXPECT_EQ(m_pWatcher->Requests(), 2) << "listed anew by the cycle of its new address";
    Device_Description entry;
    ASSERT_TRUE(m_pState->DeviceList().CopyEntry(0, entry));
    EXPECT_EQ(entry.ipaddr, 0x0A4D0020u);
    ASSERT_TRUE(m_pWindow->WaitForCall(SEARCHING, 6, 5s));
    EXPECT_EQ(m_pWindow->Snapshot().Count("ResetDeviceLines"), 2) << "settled";
}

TEST_F(SearchWorker, StopWhileCollectingEndsTheCycleAndStartBeginsAfresh)
{
    Device(ANY, Always(MakeReply(0x0A4D0028, "02:00:00:00:00:28", "Only")));
    CFakeDevice& allOnes = Device(0xFFFFFFFF, {});
    m_pState->OnInitDialog();
    ASSERT_TRUE(m_pWindow->WaitForText(IDC_DETAILS_CAPTION, "Device Details:  Only", 5s));

    m_pState->Session().OnSearchButtonClicked();
    const auto clicked = Clock::now();
    EXPECT_TRUE(m_pState->Session().GetStopSearch());
    EXPECT_TRUE(m_pState->Session().IsSearchRunning()) << "still in its cycle";
    EXPECT_EQ(m_pWindow->Text(IDC_STATUS), "Busy Ending Search...Please Wait");
    EXPECT_EQ(m_pWindow->Text(IDC_SEARCH_BUTTON), "Stop Search");
    // A second click while it ends starts nothing and keeps saying so.
    m_pState->Session().OnSearchButtonClicked();
    EXPECT_TRUE(m_pState->Session().GetStopSearch());

    ASSERT_TRUE(m_pWindow->WaitForCall(STOPPED, 1, 5s));
    const auto ended = Clock::now();
    ASSERT_TRUE(m_pState->Workers().WaitForAll(2s));
    EXPECT_FALSE(m_pState->Session().IsSearchRunning());
    EXPECT_LT(ended - clicked, 4s);
    auto log = m_pWindow->Log();
    const auto stopped = m_pWindow->Snapshot();
    EXPECT_EQ(stopped.Count(ENDING), 2)
        << "the second click, before the button offers a start, still says the search ends";
    EXPECT_EQ(stopped.Text(IDC_STATUS), "Device Search Stopped by User");
    EXPECT_EQ(stopped.Text(IDC_SEARCH_BUTTON), "Start Search");
    // The watcher's own thread logs a request, perhaps after the replies have been shown.
    EXPECT_TRUE(m_pWatcher->WaitForRequests(1, 2s));
    EXPECT_EQ(m_pWatcher->Requests(), 1) << "no cycle after the stop";
    EXPECT_EQ(m_pWindow->Lines(), std::vector<std::string>{"TSQ:  Only"}) << "kept until a start";

    const std::size_t mark = log.size();
    m_pState->Session().OnSearchButtonClicked();
    EXPECT_FALSE(m_pState->Session().GetStopSearch());
    EXPECT_TRUE(m_pState->Session().IsSearchRunning());
    ASSERT_TRUE(m_pWindow->WaitForCall("AddDeviceLine TSQ:  Only", 2, 5s));
    log = m_pWindow->Log();
    std::vector<std::string> restart(log.begin() + static_cast<std::ptrdiff_t>(mark), log.end());
    // Here the test's thread plays the window's, so the new worker's first calls may come
    // before the label; on a real window they wait for it.
    EXPECT_EQ(m_pWindow->Text(IDC_SEARCH_BUTTON), "Stop Search");
    restart.erase(std::remove(restart.begin(), restart.end(), BUTTON_STOP), restart.end());
    ASSERT_FALSE(restart.empty());
    EXPECT_EQ(restart[0], "ResetDeviceLines") << "the list is emptied at once";
    EXPECT_EQ(m_pWindow->Lines(), std::vector<std::string>{"TSQ:  Only"});
    EXPECT_TRUE(allOnes.WaitForRequests(2, 2s)) << "the new worker starts again at attempt 0";
}

// Opens the window from a thread of a new, empty network namespace (no interface up, no
// route); the search worker it starts lives there too, so every send it makes is refused.
void OpenInEmptyNetwork(CParvexState& state)
{
    // Proves the precondition with a send of its own. If that send gets through, the assertion
    // returns before the window opens, and the caller's check for a running search then ends the
    // test.
    CUdpPeer probe(ANY, 0);
    ASSERT_FALSE(probe.SendTo("x", 0xFFFFFFFF, 9)) << "this namespace was meant to have no route";
    state.OnInitDialog();
}

TEST_F(SearchWorker, EverySendFailing_PauseAttemptMovesOnAndStopEndsAfterThePause)
{
    RUN_IN_EMPTY_NETWORK([this] { OpenInEmptyNetwork(*m_pState); });
    ASSERT_TRUE(m_pState->Session().IsSearchRunning());

    ASSERT_TRUE(m_pWindow->WaitForCall(NO_NETWORK, 1, 3s));
    // Host addresses are read only when an attempt needs a subnet broadcast, so the number of
    // reads tells which attempt the search has reached.
    EXPECT_EQ(m_Hosts.Calls(), 0) << "attempt 0 goes to 255.255.255.255";
    ASSERT_TRUE(m_pWindow->WaitForCall(NO_NETWORK, 2, 9s));
    EXPECT_EQ(m_Hosts.Calls(), 1) << "attempt 1 took a subnet broadcast";
    // Clicked during the second pause, which began with the NO_NETWORK text just waited for.
    m_pState->Session().OnSearchButtonClicked();
    ASSERT_TRUE(m_pWindow->WaitForCall(STOPPED, 1, 8s));

    const auto shown = m_pWindow->Snapshot();
    ExpectOpeningCleared(shown);
    // Each attempt says it searches, then that the PC has no address yet; the stop says so.
    EXPECT_EQ(StatusesShown(shown), (std::vector<std::string>{SEARCHING, NO_NETWORK, SEARCHING,
                                                              NO_NETWORK, ENDING, STOPPED}));
    EXPECT_TRUE(shown.lines.empty());
    EXPECT_EQ(shown.Text(IDC_SEARCH_BUTTON), "Start Search");
    // Measured from the text that opens the first pause to the one that begins the next attempt.
    // The pause is 5 s; the lower bound allows for a little timing error, the upper one for a busy
    // machine.
    const auto pause = TimeOf(shown, SEARCHING, 2) - TimeOf(shown, NO_NETWORK, 1);
    EXPECT_GE(pause, 4500ms);
    EXPECT_LT(pause, 8s);
    const auto stopPause = TimeOf(shown, STOPPED, 1) - TimeOf(shown, NO_NETWORK, 2);
    EXPECT_GE(stopPause, 4500ms) << "the stop takes effect when the pause is over";
    EXPECT_LT(stopPause, 8s);
    EXPECT_TRUE(m_pState->Workers().WaitForAll(2s));
    EXPECT_EQ(m_pWatcher->Requests(), 0);
}

TEST_F(SearchWorker, CloseDuringThePauseEndsTheWorkerAtOnceWithoutReachingTheWindow)
{
    RUN_IN_EMPTY_NETWORK([this] { OpenInEmptyNetwork(*m_pState); });
    ASSERT_TRUE(m_pState->Session().IsSearchRunning());
    ASSERT_TRUE(m_pWindow->WaitForCall(NO_NETWORK, 1, 3s));

    const auto closed = Clock::now();
    m_pState->Close();
    // Copied after Close has returned, so any call that still reached the window would make the
    // later log differ from this one.
    const auto log = m_pWindow->Log();

    ASSERT_TRUE(m_pState->Workers().WaitForAll(3s));
    EXPECT_LT(Clock::now() - closed, 2s) << "not after the 5 s pause";
    EXPECT_EQ(m_pWindow->Log(), log) << "no call reached the window after the close";
    // The pause text stays: a close, unlike a stop, writes no closing status.
    EXPECT_EQ(m_pWindow->Text(IDC_STATUS), "PC Acquiring Network Address...Please Wait");
}

TEST_F(SearchWorker, CloseWhileWaitingForRepliesEndsAtTheNextReplyWithoutMergingIt)
{
    CFakeDevice& device = Device(ANY, Always(MakeReply(0x0A4D0030, "02:00:00:00:00:30", "Here")));
    m_pState->OnInitDialog();
    ASSERT_TRUE(m_pWindow->WaitForText(IDC_DETAILS_CAPTION, "Device Details:  Here", 5s));

    m_pState->Close();
    const auto log = m_pWindow->Log();
    const auto closed = Clock::now();
    // The worker is blocked waiting for a datagram and notices the close when one arrives. This
    // reply comes from a new device, so merging it would be visible in the list.
    ASSERT_TRUE(device.ReplyToLastRequester(MakeReply(0x0A4D0031, "02:00:00:00:00:31", "Late")));

    ASSERT_TRUE(m_pState->Workers().WaitForAll(3s));
    // Below the 2 s time-out, so a worker that had slept through to the time-out would fail here.
    EXPECT_LT(Clock::now() - closed, 1500ms) << "ended on the reply, not at the 2 s time-out";
    EXPECT_EQ(m_pWindow->Log(), log);
    // Just "Here" is listed; "Late" woke the worker but was not merged.
    EXPECT_EQ(m_pState->DeviceList().Snapshot().size(), 1u);
}

TEST_F(SearchWorker, ModeChangedMidSearchAppliesFromTheNextCycleAtTheSameAttempt)
{
    CFakeDevice& custom =
        Device(isolated::LOOPBACK, Always(MakeReply(0x0A4D007F, "02:00:00:00:00:7f", "Custom")));
    CFakeDevice& allOnes = Device(0xFFFFFFFF, {});
    m_pState->OnInitDialog();
    // Once the first request is out, cycle 1 has already taken its mode, so the change below can
    // first show in cycle 2.
    ASSERT_TRUE(allOnes.WaitForRequests(1, 3s));

    // As the settings dialog does: the address first, then the mode.
    m_pState->Plan().SetCustomBroadcast(isolated::LOOPBACK);
    m_pState->Plan().SetBroadcastMode(BROADCAST_BOTH);

    // Attempt 1 of mode 4 goes to the custom address; attempt 0 would have taken a subnet.
    ASSERT_TRUE(custom.WaitForRequests(1, 5s));
    ASSERT_TRUE(m_pWindow->WaitForCall("AddDeviceLine TSQ:  Custom", 1, 3s));
    EXPECT_EQ(allOnes.Requests(), 1);
    // No read of the host addresses means that no subnet broadcast was chosen, neither by the old
    // mode nor by an attempt count started over.
    EXPECT_EQ(m_Hosts.Calls(), 0);

    m_pState->Plan().SetBroadcastMode(BROADCAST_CUSTOM);
    // The second custom text is written once that cycle's request has gone out, so the full list
    // of statuses below is complete up to there.
    ASSERT_TRUE(m_pWindow->WaitForCall(SEARCHING_CUSTOM, 2, 5s));
    ASSERT_TRUE(custom.WaitForRequests(2, 3s));
    // Three cycles with two texts each: standard, both, custom.
    EXPECT_EQ(StatusesShown(m_pWindow->Snapshot()),
              (std::vector<std::string>{SEARCHING, SEARCHING, SEARCHING_BOTH, SEARCHING_BOTH,
                                        SEARCHING_CUSTOM, SEARCHING_CUSTOM}));
    EXPECT_EQ(m_pWindow->Lines(), std::vector<std::string>{"TSQ:  Custom"});
}

// A stream that never pauses, of junk or of replies, while Stop is clicked.
struct StopStreamRow
{
    const char* name;
    // A function and not its result, so the datagrams are built when the test body runs.
    std::vector<std::string> (*datagrams)();
};
using ::PrintTo;

std::vector<std::string> RepliesOfTheListedDevice()
{
    // Same address and MAC as the device already listed, so these replies leave the list unchanged
    // while still counting as device replies.
    return {MakeReply(0x0A4D0028, "02:00:00:00:00:28", "Only")};
}

class SearchWorkerStopUnderStream : public SearchWorker,
                                    public ::testing::WithParamInterface<StopStreamRow>
{
};

TEST_P(SearchWorkerStopUnderStream, StopEndsTheSearchWhileTheStreamGoesOn)
{
    CFakeDevice& device = Device(ANY, Always(MakeReply(0x0A4D0028, "02:00:00:00:00:28", "Only")));
    m_pState->OnInitDialog();
    ASSERT_TRUE(m_pWindow->WaitForText(IDC_DETAILS_CAPTION, "Device Details:  Only", 5s));
    CDatagramStream stream(device, GetParam().datagrams());
    for (int waited = 0; stream.Sent() == 0 && waited < 1000; ++waited)
        std::this_thread::sleep_for(5ms);

    m_pState->Session().OnSearchButtonClicked();
    // Generous: the stream runs for 30 s, and a stop that waits for its end fails here.
    ASSERT_TRUE(m_pWindow->WaitForCall(STOPPED, 1, 20s));
    EXPECT_FALSE(stream.RanOut()) << "the search ended only because the stream did";
    EXPECT_GT(stream.Sent(), 0) << "the stream ran when Stop was clicked";
    stream.Stop();
    ASSERT_TRUE(m_pState->Workers().WaitForAll(4s));

    const auto shown = m_pWindow->Snapshot();
    const auto statuses = StatusesShown(shown);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], ENDING);
    EXPECT_EQ(statuses.back(), STOPPED);
    EXPECT_EQ(shown.Count(NO_NETWORK), 0) << "no datagram counted as a failed read";
    EXPECT_EQ(shown.Text(IDC_SEARCH_BUTTON), "Start Search");
    EXPECT_EQ(shown.lines, std::vector<std::string>{"TSQ:  Only"});
    EXPECT_TRUE(m_pWatcher->WaitForRequests(1, 2s)); // logged on the watcher's own thread
    EXPECT_EQ(m_pWatcher->Requests(), 1) << "the stop ended the first cycle";

    m_pState->Session().OnSearchButtonClicked();
    ASSERT_TRUE(m_pWindow->WaitForCall("AddDeviceLine TSQ:  Only", 2, 5s)) << "Start works again";
}

// The junk row covers datagrams that are no valid reply, the other one valid replies that keep a
// cycle open; a stop has to get through both.
INSTANTIATE_TEST_SUITE_P(Streams, SearchWorkerStopUnderStream,
                         ::testing::Values(StopStreamRow{"junk", JunkDatagrams},
                                           StopStreamRow{"replies", RepliesOfTheListedDevice}),
                         RowName{});

TEST_F(SearchWorker, RunningOutOfMemorySaysSoStopsAndStartWorksAgain)
{
    Device(ANY, Always(MakeReply(0x0A4D0029, "02:00:00:00:00:29", "Kept")));
    // The search's first read of the computer's addresses (for the second cycle's subnet
    // broadcast) runs out of memory.
    m_Hosts.FailNextRead();
    m_pState->OnInitDialog();

    ASSERT_TRUE(
        m_pWindow->WaitForText(IDC_STATUS, "PC Ran Out of Memory - Device Search Stopped", 10s));
    ASSERT_TRUE(m_pState->Workers().WaitForAll(4s)) << "the worker ended instead of terminating";
    EXPECT_FALSE(m_pState->Session().IsSearchRunning());
    EXPECT_TRUE(m_pState->Session().GetStopSearch());
    EXPECT_EQ(m_pWindow->Text(IDC_SEARCH_BUTTON), "Start Search");
    EXPECT_EQ(m_pState->DeviceList().Size(), 1u) << "what was listed stays";
    EXPECT_EQ(m_pWindow->Lines(), std::vector<std::string>{"TSQ:  Kept"});

    // The request to fail was used up by the first read, which resets its flag, so the new search
    // can read the addresses normally.
    m_pState->Session().OnSearchButtonClicked();
    ASSERT_TRUE(m_pWindow->WaitForCall("AddDeviceLine TSQ:  Kept", 2, 5s)) << "Start works again";
    EXPECT_EQ(m_pWindow->Text(IDC_SEARCH_BUTTON), "Stop Search");
}
} // namespace

namespace
{
// Keeps what the search loop reports, one text per event, and each cycle's report.
class CRecordingEvents : public CSearchEvents
{
public:
    void OnCycleBegan(const SearchCycleReport& report) override
    {
        m_Events.push_back("began " + std::to_string(report.cycle) + " mode " +
                           std::to_string(report.mode));
    }
    void OnRequestSent(const SearchCycleReport& report) override
    {
        // Failed sends are kept here too; the report's `sent` tells them apart.
        m_Sent.push_back(report);
        m_Events.push_back((report.sent ? "sent to " : "not sent to ") +
                           FormatAddress(report.destination));
    }
    void OnNetworkPause() override { m_Events.push_back("pause"); }
    void OnDeviceListed(const Device_Description& device, std::int32_t index) override
    {
        m_Events.push_back("listed " + std::to_string(index) + " " + device.desc);
    }
    void OnListFull(std::size_t maxDevices) override
    {
        m_Events.push_back("full " + std::to_string(maxDevices));
    }
    void OnListEmptied() override { m_Events.push_back("emptied"); }
    void OnListRewriting() override { m_Events.push_back("rewriting"); }
    void OnListRewritten() override { m_Events.push_back("rewritten"); }
    void OnCycleEnded(const SearchCycleReport& report) override
    {
        m_Ended.push_back(report);
        m_Events.push_back("ended " + std::to_string(report.cycle));
    }

    // Filled while the loop runs and read by the tests after it has returned, so no lock is
    // needed.
    std::vector<std::string> m_Events;
    std::vector<SearchCycleReport> m_Sent;
    std::vector<SearchCycleReport> m_Ended;
};

// The loop on the test's thread, on its own list, with the fixture's destinations.
class SearchLoop : public CSearchFixture
{
protected:
    // The standard mode on the fixture's port, until the end of cycle `cycles` (0: never).
    SearchLoopParameters Parameters(int cycles)
    {
        SearchLoopParameters parameters;
        parameters.port = m_nPort;
        parameters.mode = [] { return BROADCAST_STANDARD; };
        // Destinations come from the fixture's plan, and therefore from `m_Hosts`, though the loop
        // fills a list of its own and not the state's.
        parameters.destination = [this](std::int32_t attempt)
        { return GetSearchAddress(attempt, m_pState->Plan()); };
        // Cycles count from 1, so with `cycles` = 3 the reports of cycles 1 and 2 give false and
        // that of cycle 3 ends the search. With 0 the first condition is false for any report.
        parameters.stop = [cycles](const SearchCycleReport& report)
        { return cycles > 0 && report.cycle >= cycles; };
        return parameters;
    }

    // Blocks the calling thread until the search ends, so a device or stream that should act
    // during the search must be set up first.
    SearchLoopEnd Run(int cycles) { return RunSearchLoop(Parameters(cycles), m_List, m_Events); }

    // Starts out empty for each test, and nothing but the loop under test writes to it.
    CDeviceList m_List;
    CRecordingEvents m_Events;
};
} // namespace

TEST_F(SearchLoop, ReportsEachCycleAsValuesAndEndsByItsStopPredicate)
{
    const std::uint32_t shared = 0x0A4D0020;
    Device(ANY, Always(MakeReply(shared, "02:00:00:00:00:20", "Kept")));
    Device(ANY, Always(MakeReply(0x0A4D0021, "02:00:00:00:00:21", "Second")), 100ms);
    // Same address as the first, another MAC text.
    Device(ANY, FirstRequestOnly(MakeReply(shared, "02:00:00:00:00:22", "Intruder")), 300ms);

    EXPECT_EQ(Run(3), SearchLoopEnd::Stopped);

    const auto& ended = m_Events.m_Ended;
    ASSERT_EQ(ended.size(), 3u);
    const std::uint32_t destinations[] = {0xFFFFFFFF, isolated::SUBNET_BROADCAST,
                                          isolated::SUBNET_BROADCAST};
    const std::int32_t newConflicts[] = {1, 0, 0};
    for (std::size_t i = 0; i < ended.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ended[i].cycle, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(ended[i].mode, BROADCAST_STANDARD);
        EXPECT_EQ(ended[i].destination, destinations[i]);
        EXPECT_TRUE(ended[i].sent);
        EXPECT_EQ(ended[i].end, SearchCycleEnd::Quiet);
        EXPECT_EQ(ended[i].newConflicts, newConflicts[i]);
        EXPECT_FALSE(ended[i].listFull);
        EXPECT_EQ(ended[i].devicesListed, 3);
    }
    ASSERT_EQ(m_Events.m_Sent.size(), 3u);
    EXPECT_EQ(m_Events.m_Sent[1].destination, isolated::SUBNET_BROADCAST);
    // Two listed, the intruder beside them with both marked, then known.
    EXPECT_EQ(m_Events.m_Events, (std::vector<std::string>{
                                     "emptied", "began 1 mode 2", "sent to 255.255.255.255",
                                     "listed 0 Kept", "listed 1 Second", "rewriting", "rewritten",
                                     "ended 1", "began 2 mode 2", "sent to 10.77.0.255", "ended 2",
                                     "began 3 mode 2", "sent to 10.77.0.255", "ended 3"}));
    EXPECT_EQ(m_List.Size(), 3u);
    EXPECT_TRUE(m_pWatcher->WaitForRequests(3, 2s)); // logged on the watcher's own thread
    EXPECT_EQ(m_pWatcher->Requests(), 3);
    EXPECT_TRUE(m_pWindow->Log().empty()) << "the loop reaches no window";
}

// Junk that never pauses neither holds a cycle open nor counts as a failed read: the cycle ends
// 2 s after its last device reply, while the stream goes on.
struct JunkRow
{
    const char* name;
    std::string datagram;
};

class SearchLoopUnderJunk : public SearchLoop, public ::testing::WithParamInterface<JunkRow>
{
};

TEST_P(SearchLoopUnderJunk, CycleEndsQuietAfterItsLastReplyWhileTheJunkGoesOn)
{
    CFakeDevice& device = Device(ANY, Always(MakeReply(0x0A4D0040, "02:00:00:00:00:40", "Only")));
    // Started before the loop because Run blocks this thread. The junk has a receiver as soon as
    // the device has heard the first request.
    CDatagramStream stream(device, {GetParam().datagram});

    EXPECT_EQ(Run(1), SearchLoopEnd::Stopped);
    EXPECT_FALSE(stream.RanOut()) << "the cycle ended only because the junk did";
    stream.Stop();

    ASSERT_EQ(m_Events.m_Ended.size(), 1u);
    // Quiet means that the wait for device replies ran out by itself, although datagrams kept
    // arriving all the time.
    EXPECT_EQ(m_Events.m_Ended[0].end, SearchCycleEnd::Quiet);
    EXPECT_EQ(m_Events.m_Ended[0].devicesListed, 1);
    EXPECT_EQ(m_Events.m_Events,
              (std::vector<std::string>{"emptied", "began 1 mode 2", "sent to 255.255.255.255",
                                        "listed 0 Only", "ended 1"}));
}

// The indexes rely on the order in which JunkDatagrams returns its three kinds: random bytes, a
// reply that leaves out an element, and one longer than the buffer.
INSTANTIATE_TEST_SUITE_P(Kinds, SearchLoopUnderJunk,
                         ::testing::Values(JunkRow{"random", JunkDatagrams()[0]},
                                           JunkRow{"untagged", JunkDatagrams()[1]},
                                           JunkRow{"oversized", JunkDatagrams()[2]}),
                         RowName{});

TEST_F(SearchLoop, StopRequestEndsACycleThatRepliesKeepOpen)
{
    CFakeDevice& device = Device(ANY, Always(MakeReply(0x0A4D0041, "02:00:00:00:00:41", "Busy")));
    CDatagramStream stream(device, {MakeReply(0x0A4D0041, "02:00:00:00:00:41", "Busy")});
    int asked = 0;
    SearchLoopParameters parameters = Parameters(0);
    // Asked again after each reply: the third time, the user has clicked Stop.
    parameters.stopRequested = [&asked] { return ++asked >= 3; };

    EXPECT_EQ(RunSearchLoop(parameters, m_List, m_Events), SearchLoopEnd::Stopped);
    EXPECT_FALSE(stream.RanOut()) << "the cycle ended only because the replies did";
    stream.Stop();
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(m_Events.m_Ended.size(), 1u);
    EXPECT_EQ(m_Events.m_Ended[0].end, SearchCycleEnd::Stopped);
    EXPECT_EQ(m_Events.m_Ended[0].devicesListed, 1);
    EXPECT_TRUE(m_pWatcher->WaitForRequests(1, 2s)); // logged on the watcher's own thread
    EXPECT_EQ(m_pWatcher->Requests(), 1);
}

TEST_F(SearchLoop, AnAllocationThatFailsEndsTheSearchAsOutOfMemory)
{
    Device(ANY, Always(MakeReply(0x0A4D0042, "02:00:00:00:00:42", "Kept")));
    m_Hosts.FailNextRead();
    SearchLoopParameters parameters = Parameters(0);
    auto source = m_Hosts.Source();
    // Supplying this makes the loop read the host addresses in its first cycle, after the request
    // has gone out, and so the failure strikes there. `source` is held by reference, which is
    // enough because the loop returns before it goes out of scope.
    parameters.hostNetworks = [&source] { return CHostNetworks(source()); };

    EXPECT_EQ(RunSearchLoop(parameters, m_List, m_Events), SearchLoopEnd::OutOfMemory);
    // Confirms that the allocation set to fail is the one that did, and that the result did not
    // come about in some other way.
    EXPECT_TRUE(AllocationFailed());
    // Turns the failing allocation off before the remaining checks, which allocate strings and
    // vectors of their own.
    FailAllocation(0);
    // The failure came before the device's reply was merged, so nothing is listed.
    EXPECT_EQ(m_List.Size(), 0u);
    EXPECT_EQ(m_Events.m_Events,
              (std::vector<std::string>{"emptied", "began 1 mode 2", "sent to 255.255.255.255"}))
        << "the failed cycle reports no end";
}

TEST_F(SearchLoop, ReportsASendThatFailedAndPauses)
{
    // Runs the whole loop inside the namespace without a route. One cycle is enough, and it
    // includes the pause that follows a refused send.
    RUN_IN_EMPTY_NETWORK([this] { Run(1); });

    ASSERT_EQ(m_Events.m_Sent.size(), 1u);
    // A refused send is still reported, with its destination and `sent` false, so a listener
    // learns where the request was meant to go.
    EXPECT_FALSE(m_Events.m_Sent[0].sent);
    EXPECT_EQ(m_Events.m_Sent[0].destination, 0xFFFFFFFFu);
    ASSERT_EQ(m_Events.m_Ended.size(), 1u);
    EXPECT_FALSE(m_Events.m_Ended[0].sent);
    // Unlike running out of memory, a refused send completes its cycle: the pause is reported
    // first and then the end, with this reason.
    EXPECT_EQ(m_Events.m_Ended[0].end, SearchCycleEnd::SendFailed);
    EXPECT_EQ(m_Events.m_Ended[0].devicesListed, 0);
    EXPECT_EQ(m_Events.m_Events,
              (std::vector<std::string>{"emptied", "began 1 mode 2", "not sent to 255.255.255.255",
                                        "pause", "ended 1"}));
}
