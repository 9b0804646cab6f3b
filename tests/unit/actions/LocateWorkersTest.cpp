/*
 * Exercises the locate action against a device played by the test: a click goes through the action
 * table, a worker sends a 512-byte request, and the test echoes it back or stays silent. The same
 * work is also entered lower down, through LocateListedT5 with a device identity and LocateDevice
 * with a bare address, to check return values directly. The device list, the broadcast plan and
 * the status line are the state these paths share. Workers write the status line while the test
 * runs on, so the tests wait for them to end before reading its texts.
 */
#include "actions/LocateWorkers.h"
#include "actions/DeviceActions.h"
#include "actions/SelectedDevice.h"

#include "ActionsTestKit.h"
#include "DestinationPeer.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

constexpr std::uint32_t ALL_ONES = 0xFFFFFFFF;
constexpr std::uint32_t LOOPBACK_SUBNET_HOST = 0x7F000005; // 127.0.0.5
const std::string T5_STARTING = "Starting LED blink to locate selected T5...";

// The locate request for `text`, byte for byte.
std::vector<std::uint8_t> LocateRequest(const std::string& text)
{
    // The zero fill matters because whole requests are compared. For "c0a8010a" the text takes
    // bytes 2 to 9, and bytes 10 to 511 stay zero. The text may have at most 510 characters, which
    // is what fits after the two leading bytes.
    std::vector<std::uint8_t> bytes(512, 0);
    bytes[0] = 0xFF;
    bytes[1] = 0x02;
    std::copy(text.begin(), text.end(), bytes.begin() + 2);
    return bytes;
}

// A main window whose list the search has filled, on a port where the test plays the devices.
// Its computer has two addresses, so a subnet take leaves one entry in the rotation.
class LocateTest : public IsolatedNetworkTest
{
protected:
    // Execute needs the table filled before its first click. The members are declared further down
    // but are already built when this body runs.
    LocateTest() { actions::PrepareActions(m_Main.State(), m_Actions); }

    // Picks the last line as the one just added, so after two calls the second device is selected
    // and the first is a bystander.
    void ListAndSelect(const Device_Description& device)
    {
        m_Main.List(device);
        m_Main.Window().UserSelectLine(static_cast<int>(m_Main.Window().Lines().size()) - 1);
    }
    // One click. It returns before the device has answered, which lets a test receive and echo the
    // request on the same thread.
    void Execute() { actions::OnExecute(m_Main.State(), m_Actions); }
    // Takes the full 200 ms when it succeeds. It belongs after the workers have ended, since an
    // earlier call could miss a request still to be sent.
    bool NothingArrives() { return !m_Devices.Receive(200ms).has_value(); }

    // Must stay above m_Main, whose initializer asks it for the port.
    CDestinationPeer m_Devices;
    kit::CMainWindow m_Main{m_Devices.Port(), {LOOPBACK_SUBNET_HOST, isolated::HOST_ADDRESS}};
    ActionTable m_Actions{};
};

struct LocateRow
{
    const char* name;
    std::uint32_t ipaddr;
    std::string desc;
    std::int32_t mode;
    std::uint32_t custom;
    std::string text; // what the request carries
    std::uint32_t destination;
};

// The text is the address as eight lowercase hex digits with leading zeros kept, so 0x0A000001
// gives "0a000001". The last row also sets a custom address, so a request that went there instead
// of to the subnet would be caught.
const LocateRow LOCATE_ROWS[] = {
    {"WorkedExample", 0xC0A8010A, "Press line 3", BROADCAST_STANDARD, ALL_ONES, "c0a8010a",
     ALL_ONES},
    {"LeadingZeroIsKept", 0x0A000001, "Press line 3", BROADCAST_STANDARD, ALL_ONES, "0a000001",
     ALL_ONES},
    {"ZeroAddress", 0x00000000, "Zero", BROADCAST_STANDARD, ALL_ONES, "00000000", ALL_ONES},
    {"EmptyDescription", 0xC0A8010A, "", BROADCAST_STANDARD, ALL_ONES, "c0a8010a", ALL_ONES},
    {"Mode1GoesToTheCustomAddress", 0xC0A8010A, "Press line 3", BROADCAST_CUSTOM,
     isolated::LOOPBACK, "c0a8010a", isolated::LOOPBACK},
    {"Mode4TakesASubnetBroadcast", 0xC0A8010A, "Press line 3", BROADCAST_BOTH, isolated::LOOPBACK,
     "c0a8010a", isolated::SUBNET_BROADCAST},
};

class LocateAcknowledged : public LocateTest, public ::testing::WithParamInterface<LocateRow>
{
};
} // namespace

TEST_P(LocateAcknowledged, SendsTheRequestAndShowsTheBlinkingDevice)
{
    const LocateRow& row = GetParam();
    // Set before the click, since a worker may choose its destination as soon as it runs.
    m_Main.State()->Plan().SetCustomBroadcast(row.custom);
    m_Main.State()->Plan().SetBroadcastMode(row.mode);
    // A decoy: a request built from the wrong entry would carry "0a0a0a0a" and fail the byte
    // comparison.
    ListAndSelect(kit::DeviceOfKind(0x0A0A0A0A, DEVICE_KIND_CORVANE, "not this one", "m0"));
    ListAndSelect(kit::DeviceOfKind(row.ipaddr, DEVICE_KIND_T5, row.desc, "m1"));

    Execute();
    const auto request = m_Devices.Receive(2s);
    ASSERT_TRUE(request) << "no locate request";
    EXPECT_EQ(request->bytes, LocateRequest(row.text));
    EXPECT_EQ(request->toAddress, row.destination);
    // The echo is the acknowledgement. Without it the worker's wait would run out and the last
    // text would be the error.
    ASSERT_TRUE(m_Devices.Echo(*request));

    // The blinking text is written only after the echo gets through, so reading the status before
    // the worker has ended could find just the starting text.
    ASSERT_TRUE(m_Main.State()->Workers().WaitForAll(5s));
    EXPECT_EQ(m_Main.StatusTexts(),
              (std::vector<std::string>{T5_STARTING, "LEDs blinking on: " + row.desc}));
    EXPECT_TRUE(NothingArrives()) << "one request per click";
    if (row.mode == BROADCAST_BOTH)
    {
        // Two entries less the one taken. Just the subnet row checks this, as the other modes
        // expect a destination that does not come from the rotation.
        EXPECT_EQ(m_Main.State()->Plan().SubnetRotation().GetSubnetCount(), 1)
            << "one take from the rotation";
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, LocateAcknowledged, ::testing::ValuesIn(LOCATE_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocateTest, TwoQuickClicksMakeTwoRequestsOnTwoSocketsWithTwoResults)
{
    ListAndSelect(kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5, "Press line 3"));
    Execute();
    Execute();
    const auto first = m_Devices.Receive(2s);
    const auto second = m_Devices.Receive(2s);
    ASSERT_TRUE(first && second);
    // Separate source ports let each echo reach its own worker. On a shared socket one worker
    // could swallow the other's acknowledgement.
    EXPECT_NE(first->fromPort, second->fromPort) << "each worker has a socket of its own";
    EXPECT_EQ(first->bytes, LocateRequest("c0a8010a"));
    EXPECT_EQ(second->bytes, LocateRequest("c0a8010a"));
    // Answered in reverse order, so that the results cannot depend on which request came first.
    m_Devices.Echo(*second);
    m_Devices.Echo(*first);

    ASSERT_TRUE(m_Main.State()->Workers().WaitForAll(5s));
    const auto texts = m_Main.StatusTexts();
    // The two workers' texts may interleave, so they are counted, not compared in order: 2
    // starting and 2 blinking make 4. The last write is a blinking text in any case, as a worker's
    // result follows its own starting text.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), T5_STARTING), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "LEDs blinking on: Press line 3"), 2);
    EXPECT_EQ(texts.size(), 4u);
    EXPECT_EQ(m_Main.Window().Text(IDC_STATUS), "LEDs blinking on: Press line 3");
}

TEST_F(LocateTest, UnansweredRequestReportsAnErrorAboutTwoSecondsLater)
{
    // Two workers at once: the device answers only the second, so the acknowledgement must not
    // reach the first worker's socket, which waits its 2 seconds in vain.
    ListAndSelect(kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5, "Press line 3"));
    Execute();
    // Received before the second click, so this is surely the first click's request. With two
    // requests under way the test could not tell which worker it leaves unanswered.
    const auto first = m_Devices.Receive(2s);
    ASSERT_TRUE(first);
    Execute();
    const auto second = m_Devices.Receive(2s);
    ASSERT_TRUE(second);
    ASSERT_NE(first->fromPort, second->fromPort);
    m_Devices.Echo(*second);

    // Here the order of the writes is fixed: the echoed worker finishes at once while the other is
    // still waiting, so the error comes last.
    ASSERT_TRUE(m_Main.State()->Workers().WaitForAll(6s));
    const auto writes = m_Main.StatusWrites();
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].text, T5_STARTING);
    EXPECT_EQ(writes[1].text, T5_STARTING);
    EXPECT_EQ(writes[2].text, "LEDs blinking on: Press line 3");
    EXPECT_EQ(writes[3].text, "ERROR - Unable to start T5 blink routine");
    // The lower bound lies half a second under the 2-second wait to allow for timing slack. The
    // upper bound rules out a second full wait, which would bring the error to 4 seconds.
    const auto waited = writes[3].at - writes[0].at;
    EXPECT_GT(waited, 1500ms) << "the error came before the 2-second wait was over";
    EXPECT_LT(waited, 4s);
    EXPECT_EQ(m_Main.Window().Text(IDC_STATUS), "ERROR - Unable to start T5 blink routine");
}

TEST_F(LocateTest, CorvaneOnlyTellsThatTheBlinkStartsAndSendsNothing)
{
    ListAndSelect(kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_CORVANE, "Corvane unit"));
    Execute();
    // The starting text is the whole outcome for this kind. Waiting first makes sure that a later
    // second text would be seen.
    ASSERT_TRUE(m_Main.State()->Workers().WaitForAll(2s));
    EXPECT_EQ(m_Main.StatusTexts(),
              std::vector<std::string>{"Starting LED blink to locate selected Corvane..."});
    EXPECT_TRUE(NothingArrives());
}

TEST_F(LocateTest, OtherKindChangesNothing)
{
    ListAndSelect(kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_OTHER, "Other unit"));
    // StatusTexts records this write too, so finding it alone shows that the click wrote nothing.
    m_Main.Window().SetDlgItemText(IDC_STATUS, "Searching Network for Devices...");
    Execute();
    ASSERT_TRUE(m_Main.State()->Workers().WaitForAll(0ms)) << "no worker started";
    EXPECT_EQ(m_Main.StatusTexts(), std::vector<std::string>{"Searching Network for Devices..."});
    EXPECT_TRUE(NothingArrives());
}

// LocateListedT5 runs on the test's own thread, so its exit value can be checked. Listed devices
// get address 0x0A000001 + i and MAC text "m" + i. The third row asks for 0x0A000001 with "m1",
// the address of entry 0 and the MAC of entry 1: a match on either alone would find a device where
// none may be found.
TEST_F(LocateTest, WorkerWithoutADeviceToReadSendsNothing)
{
    const struct
    {
        const char* name;
        int listed; // devices in the list, each with its line
        DeviceIdentity device;
        bool closed;   // the window has gone before the worker runs
        unsigned exit; // 1 once the device was read, sent or not
        std::vector<std::string> texts;
    } rows[] = {
        {"EmptyList", 0, {0x0A000001u, "m0"}, false, 0, {"No Devices Available to locate"}},
        {"DeviceLeftTheList",
         2,
         {0x0A000009u, "m9"},
         false,
         0,
         {"The selected device is no longer in the list: select it again"}},
        {"SameAddressOtherMacIsAnotherDevice",
         2,
         {0x0A000001u, "m1"},
         false,
         0,
         {"The selected device is no longer in the list: select it again"}},
        {"WindowGone", 1, {0x0A000001u, "m0"}, true, 1, {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new window for each row, so that devices and status texts do not carry over. The port
        // stays the same.
        kit::CMainWindow main{m_Devices.Port()};
        for (int i = 0; i < row.listed; ++i)
            main.List(kit::DeviceOfKind(0x0A000001u + static_cast<std::uint32_t>(i), DEVICE_KIND_T5,
                                        "d", "m" + std::to_string(i)));
        // Closed after the listing, so the device can still be read and the exit value is 1, while
        // the request and the texts are held back.
        if (row.closed)
            main.State()->Close();

        EXPECT_EQ(actions::LocateListedT5(main.State(), row.device), row.exit);
        EXPECT_EQ(main.StatusTexts(), row.texts);
        EXPECT_TRUE(NothingArrives());
    }
}

// The worker locates the device selected at the click, found again by its address and MAC
// text: a conflict's rebuild between the click and the worker puts another device at the
// selected index, or drops the selected one.
TEST_F(LocateTest, WorkerLocatesTheDeviceSelectedAtTheClickWhateverTheListBecame)
{
    const Device_Description first = kit::DeviceOfKind(0x0A000001, DEVICE_KIND_T5, "first", "m1");
    const Device_Description second = kit::DeviceOfKind(0x0A000002, DEVICE_KIND_T5, "second", "m2");
    const Device_Description third = kit::DeviceOfKind(0x0A000003, DEVICE_KIND_T5, "third", "m3");
    // Takes the first device's address under another MAC text: a conflict the list has not met.
    const Device_Description rival = kit::DeviceOfKind(0x0A000001, DEVICE_KIND_T5, "rival", "m9");
    const struct
    {
        const char* name;
        std::vector<Device_Description> answerAgain; // after the click, in a new cycle
        bool conflict;
        int selectAfter;     // the user's selection after the click; -1: left as it was
        std::string located; // the request's text; empty: none sent
        std::vector<std::string> texts;
    } rows[] = {
        {"SelectionMovedAfterTheClick",
         {},
         false,
         0,
         "0a000003",
         {T5_STARTING, "LEDs blinking on: third"}},
        {"RebuiltWithTheDeviceAtAnotherIndex",
         {first, third},
         true,
         -1,
         "0a000003",
         {T5_STARTING, "LEDs blinking on: third"}},
        {"RebuiltWithoutTheDevice",
         {first, second},
         true,
         -1,
         "",
         {"The selected device is no longer in the list: select it again"}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        kit::CMainWindow main{m_Devices.Port()};
        for (const Device_Description& device : {first, second, third})
            main.List(device);
        main.Window().UserSelectLine(2);
        // From here on this identity alone says which device is meant. The steps below change the
        // list and the selection around it.
        const std::optional<DeviceIdentity> clicked = TakeSelectedDevice(main.State());
        ASSERT_EQ(clicked, (DeviceIdentity{0x0A000003, "m3"}));

        if (row.conflict)
        {
            // A new cycle in which the chosen devices answer again, with the rival last to cause
            // the conflict. In the second row the answers are first, third, rival, so index 2 no
            // longer holds the third device.
            main.State()->Session().DeviceList().BeginCycle();
            for (const Device_Description& device : row.answerAgain)
                main.List(device);
            main.List(rival);
            Device_Description atTheIndex;
            // Checks the setup itself: if index 2 still held "m3", a worker that went by index
            // would pass unnoticed.
            ASSERT_TRUE(main.State()->DeviceList().CopyEntry(2, atTheIndex));
            ASSERT_NE(atTheIndex.macaddr, "m3") << "the rebuild moved another device there";
        }
        if (row.selectAfter >= 0)
            main.Window().UserSelectLine(row.selectAfter);

        // LocateListedT5 keeps this thread busy until it has its answer, so another thread plays
        // the device. It listens for 3 seconds when a request is due and for 300 ms when none is.
        std::thread device(
            [&]
            {
                if (const auto request = m_Devices.Receive(row.located.empty() ? 300ms : 3s))
                {
                    EXPECT_EQ(request->bytes, LocateRequest(row.located));
                    m_Devices.Echo(*request);
                }
                else
                    EXPECT_TRUE(row.located.empty()) << "no locate request";
            });
        EXPECT_EQ(actions::LocateListedT5(main.State(), *clicked), row.located.empty() ? 0u : 1u);
        // The thread uses this row's variables by reference, so it must end before the row does.
        device.join();
        EXPECT_EQ(main.StatusTexts(), row.texts);
    }
    // No device was listed in m_Main during this test, and the Corvane worker still returns 1.
    EXPECT_EQ(LocateCorvaneThreadProc(m_Main.State()), 1u);
}

// The locate of a given address on the caller's thread: each way it can end comes back as a
// value with its destination, the request names the address, and nothing reaches the window.
TEST_F(LocateTest, LocateDeviceReturnsItsOutcome)
{
    const struct
    {
        const char* name;
        bool echo;      // the device sends the request back
        bool noNetwork; // the send is refused by the system
        std::int32_t mode;
        // NotAcknowledged and SendFailed share one text, so this value is what tells them apart.
        ActionOutcome outcome;
        std::uint32_t destination;
        std::string text;
    } rows[] = {
        {"Acknowledged", true, false, BROADCAST_STANDARD, ActionOutcome::Acknowledged, ALL_ONES,
         "LEDs blinking on: Press line 3"},
        {"NotAcknowledged", false, false, BROADCAST_STANDARD, ActionOutcome::NotAcknowledged,
         ALL_ONES, "ERROR - Unable to start T5 blink routine"},
        {"Mode1GoesToTheCustomAddress", true, false, BROADCAST_CUSTOM, ActionOutcome::Acknowledged,
         isolated::LOOPBACK, "LEDs blinking on: Press line 3"},
        {"SendFailed", false, true, BROADCAST_STANDARD, ActionOutcome::SendFailed, ALL_ONES,
         "ERROR - Unable to start T5 blink routine"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set in the standard rows as well, which shows that a custom address is ignored in that
        // mode.
        m_Main.State()->Plan().SetCustomBroadcast(isolated::LOOPBACK);
        m_Main.State()->Plan().SetBroadcastMode(row.mode);
        ActionResult result;
        if (row.noNetwork)
        {
            // The result leaves the empty network through the captured variable. Where no such
            // network can be made the row is skipped; any other problem fails the test.
            const std::string problem = RunInEmptyNetwork(
                [&]
                {
                    result = actions::LocateDevice(m_Main.State()->Plan(),
                                                   m_Main.State()->DiscoveryPort(), 0x0A000001);
                });
            if (problem == NO_EMPTY_NETWORK_HERE)
                continue;
            ASSERT_EQ(problem, "");
        }
        else
        {
            // LocateDevice waits for the answer on this thread, so the device needs its own. In
            // the NotAcknowledged row it takes the request and stays silent.
            std::thread device(
                [&]
                {
                    const auto request = m_Devices.Receive(3s);
                    ASSERT_TRUE(request);
                    EXPECT_EQ(request->bytes, LocateRequest("0a000001"));
                    if (row.echo)
                        m_Devices.Echo(*request);
                });
            result = actions::LocateDevice(m_Main.State()->Plan(), m_Main.State()->DiscoveryPort(),
                                           0x0A000001);
            device.join();
        }
        EXPECT_EQ(result.outcome, row.outcome);
        // Reported even when the send failed: the SendFailed row expects ALL_ONES too.
        EXPECT_EQ(result.destination, row.destination);
        EXPECT_EQ(actions::LocateResultText(result, "Press line 3"), row.text);
        EXPECT_TRUE(m_Main.StatusTexts().empty());
    }
}
