/*
 * Checks the reset action: the typed MAC text is read from the window, refused when too long,
 * otherwise sent in a 512-byte request, and the outcome is shown after a pause of 3 seconds. One
 * table of rows drives two tests, one through the click and its worker, the other through
 * ResetDevice, which returns the outcome as a value. A run gives its row a window and a device
 * port of its own, so that rows can overlap without mixing their requests. Two more tests cover a
 * window that closes during the pause and one that closed before the worker ran.
 */
#include "actions/ResetWorker.h"
#include "actions/DeviceActions.h"

#include "ActionsTestKit.h"
#include "DestinationPeer.h"
#include "support/IsolatedNetworkTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{
using Clock = std::chrono::steady_clock;
constexpr std::uint32_t ALL_ONES = 0xFFFFFFFF;
constexpr std::uint32_t LOOPBACK_SUBNET_HOST = 0x7F000005; // 127.0.0.5
const std::string RETRY = "Retry Search - device should appear within 30 seconds";
const std::string TOO_LONG = "MAC Address too long - at most 25 characters";
const std::string MAC = "02:1a:2b:3c:4d:5e";

// The reset request for `mac`, byte for byte.
std::vector<std::uint8_t> ResetRequest(const std::string& mac)
{
    // "RESET" takes bytes 1 to 5 and the MAC text starts at byte 6. A text of 17 characters ends
    // at byte 22 and the rest stays zero, as the comparison covers all 512 bytes.
    std::vector<std::uint8_t> bytes(512, 0);
    bytes[0] = 0xFF;
    const std::string text = "RESET" + mac;
    std::copy(text.begin(), text.end(), bytes.begin() + 1);
    return bytes;
}

struct ResetRow
{
    const char* name;
    std::string typed; // the text of edit 1015
    std::int32_t mode;
    std::uint32_t custom;
    bool noNetwork;                  // the send is refused by the system
    std::optional<std::string> sent; // the MAC text the request carries; none: nothing sent
    // Holds 0 in rows that send nothing, where it is not compared.
    std::uint32_t destination;
    std::vector<std::string> texts; // the status line's texts, in order
    bool paused;                    // the outcome comes 3 seconds after the first text
};

// The length limit is probed at 25 and 26 characters. Of 40 typed characters 31 are read, still
// more than 25, so the text is refused; a read cut to 25 would instead send a shortened MAC. The
// refused rows use the subnet mode so that the rotation can show that no destination was taken.
const ResetRow RESET_ROWS[] = {
    {"WorkedExample",
     MAC,
     BROADCAST_STANDARD,
     ALL_ONES,
     false,
     MAC,
     ALL_ONES,
     {"Sending Device Reset to " + MAC, RETRY},
     true},
    {"SendRefusedBySystem",
     MAC,
     BROADCAST_STANDARD,
     ALL_ONES,
     true,
     std::nullopt,
     0,
     {"Sending Device Reset to " + MAC, "ERROR Resetting " + MAC},
     true},
    {"EmptyTextIsSentEmpty",
     "",
     BROADCAST_STANDARD,
     ALL_ONES,
     false,
     "",
     ALL_ONES,
     {"Sending Device Reset to ", RETRY},
     true},
    {"TwentyFiveCharactersAreSentWhole",
     "0123456789abcdefghijklmno",
     BROADCAST_STANDARD,
     ALL_ONES,
     false,
     "0123456789abcdefghijklmno",
     ALL_ONES,
     {"Sending Device Reset to 0123456789abcdefghijklmno", RETRY},
     true},
    {"TextIsTakenAsTyped",
     " AA:bb:CC:dd:EE:ff ",
     BROADCAST_STANDARD,
     ALL_ONES,
     false,
     " AA:bb:CC:dd:EE:ff ",
     ALL_ONES,
     {"Sending Device Reset to  AA:bb:CC:dd:EE:ff ", RETRY},
     true},
    {"Mode1GoesToTheCustomAddress",
     MAC,
     BROADCAST_CUSTOM,
     isolated::LOOPBACK,
     false,
     MAC,
     isolated::LOOPBACK,
     {"Sending Device Reset to " + MAC, RETRY},
     true},
    {"Mode4TakesASubnetBroadcast",
     MAC,
     BROADCAST_BOTH,
     isolated::LOOPBACK,
     false,
     MAC,
     isolated::SUBNET_BROADCAST,
     {"Sending Device Reset to " + MAC, RETRY},
     true},
    {"TwentySixCharactersAreRefused",
     "0123456789abcdefghijklmnop",
     BROADCAST_BOTH,
     isolated::LOOPBACK,
     false,
     std::nullopt,
     0,
     {TOO_LONG},
     false},
    {"FortyTypedThirtyOneReadAreRefused",
     "0123456789012345678901234567890123456789",
     BROADCAST_BOTH,
     isolated::LOOPBACK,
     false,
     std::nullopt,
     0,
     {TOO_LONG},
     false},
};

// One row's world: its own devices' port, its own main window.
struct ResetRun
{
    // Refers into RESET_ROWS, which outlives the runs.
    const ResetRow& row;
    // Declared before the window, which needs its port. Held through pointers, so both stay at one
    // address when the vector moves its runs.
    std::unique_ptr<CDestinationPeer> devices = std::make_unique<CDestinationPeer>();
    std::unique_ptr<kit::CMainWindow> main = std::make_unique<kit::CMainWindow>(
        devices->Port(), std::vector<std::uint32_t>{LOOPBACK_SUBNET_HOST, isolated::HOST_ADDRESS});
};

// A run for each row; where no empty network can be made (Windows), the rows that need one
// are left out.
std::vector<ResetRun> RunsOfEveryRow()
{
    std::vector<ResetRun> runs;
    // An empty task is run just to learn whether such a network can be made here.
    const bool emptyNetworkHere = RunInEmptyNetwork([] {}) != NO_EMPTY_NETWORK_HERE;
    for (const ResetRow& row : RESET_ROWS)
        if (!row.noNetwork || emptyNetworkHere)
            runs.push_back(ResetRun{row});
    return runs;
}

// The row's broadcast settings, and its text typed into edit 1015.
void PrepareWindow(const ResetRun& run)
{
    // Has to come before the reset, which takes its destination from this plan.
    CParvexState* state = run.main->State();
    state->Plan().SetCustomBroadcast(run.row.custom);
    state->Plan().SetBroadcastMode(run.row.mode);
    run.main->Window().UserTypeText(IDC_RESET_MAC, run.row.typed);
}

class ResetTest : public IsolatedNetworkTest
{
};
} // namespace

// The rows' 3-second pauses run side by side: every reset starts first, then each is checked.
TEST_F(ResetTest, SendsWhatWasTypedAndShowsTheOutcomeAfterThePause)
{
    std::vector<ResetRun> runs = RunsOfEveryRow();
    for (ResetRun& run : runs)
    {
        CParvexState* state = run.main->State();
        PrepareWindow(run);
        // A listed, selected device that a reset must leave alone.
        run.main->List(kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5));
        run.main->Window().UserSelectLine(0);
        if (run.row.noNetwork)
        {
            // The worker that sends is started by the click, so the click itself is made inside
            // the empty network. Rows that cannot have one were left out earlier, so a problem
            // here is a real failure.
            const std::string problem = RunInEmptyNetwork([&] { actions::OnResetDevice(state); });
            ASSERT_EQ(problem, "");
        }
        else
        {
            actions::OnResetDevice(state);
        }
    }

    for (ResetRun& run : runs)
    {
        SCOPED_TRACE(run.row.name);
        const ResetRow& row = run.row;
        // The worker's end means that the request has been sent and the last text written, so the
        // receive times below can be short. The 8 seconds cover the 3-second pause with room to
        // spare.
        ASSERT_TRUE(run.main->State()->Workers().WaitForAll(8s))
            << "status texts so far: " << ::testing::PrintToString(run.main->StatusTexts());

        // A row that sends nothing has to wait this time out in full, hence the shorter value.
        const auto request = run.devices->Receive(row.sent ? 500ms : 100ms);
        if (row.sent)
        {
            ASSERT_TRUE(request) << "no reset request";
            EXPECT_EQ(request->bytes, ResetRequest(*row.sent));
            EXPECT_EQ(request->toAddress, row.destination);
            EXPECT_FALSE(run.devices->Receive(50ms)) << "one request per click";
        }
        else
        {
            EXPECT_FALSE(request) << "a request went out";
        }

        const auto writes = run.main->StatusWrites();
        std::vector<std::string> texts;
        for (const auto& write : writes)
            texts.push_back(write.text);
        EXPECT_EQ(texts, row.texts);
        // The size is checked again because the comparison above does not stop the test, and
        // writes[1] needs two entries.
        if (row.paused && writes.size() == 2)
        {
            EXPECT_GT(writes[1].at - writes[0].at, 2500ms) << "the outcome came before the pause";
            EXPECT_LT(writes[1].at - writes[0].at, 6s);
        }
        if (row.mode == BROADCAST_BOTH)
        {
            // The count is 0 until a destination is taken, and 1 is what one take leaves of the
            // window's two addresses. A refused text must therefore be turned down before the plan
            // is asked.
            EXPECT_EQ(run.main->State()->Plan().SubnetRotation().GetSubnetCount(), row.sent ? 1 : 0)
                << "a refused text takes no destination";
        }

        // The device listed before the click must still be there, on the same line and selected,
        // and the typed text must stay in its field.
        EXPECT_EQ(run.main->Window().Lines(), std::vector<std::string>{"TSQ:  Press line 3"});
        EXPECT_EQ(run.main->Window().SelectedLine(), 0);
        EXPECT_EQ(run.main->State()->DeviceList().Snapshot().size(), 1u);
        EXPECT_EQ(run.main->Window().Text(IDC_RESET_MAC), row.typed);
    }
}

TEST_F(ResetTest, ResetWorksWithAnEmptyList)
{
    CDestinationPeer devices;
    kit::CMainWindow main{devices.Port()};
    main.Window().UserTypeText(IDC_RESET_MAC, MAC);
    actions::OnResetDevice(main.State());
    // Receiving the request first makes sure that the worker has read the text and sent it, so the
    // close below falls in its pause.
    const auto request = devices.Receive(2s);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->bytes, ResetRequest(MAC));
    EXPECT_TRUE(main.Window().Lines().empty());
    EXPECT_EQ(main.Window().SelectedLine(), -1);

    // Closing the window cuts the pause short: the worker ends well before its 3 seconds.
    const auto closed = Clock::now();
    main.State()->Close();
    EXPECT_TRUE(main.State()->Workers().WaitForAll(1s));
    EXPECT_LT(Clock::now() - closed, 1s);
    // The first text stands alone: a worker cut short by the close writes no outcome.
    EXPECT_EQ(main.StatusTexts(), std::vector<std::string>{"Sending Device Reset to " + MAC});
}

TEST_F(ResetTest, WorkerOfAWindowThatHasGoneSendsNothing)
{
    // The gone window answers the read with empty text; sending that would be a reset nobody
    // typed.
    CDestinationPeer devices;
    kit::CMainWindow main{devices.Port()};
    main.Window().UserTypeText(IDC_RESET_MAC, MAC);
    main.State()->Close();
    const auto start = Clock::now();
    // Called directly after the close, so the order is certain. It returns 1 although nothing was
    // sent, and the time limit shows that the 3-second pause is skipped.
    EXPECT_EQ(ResetThreadProc(main.State()), 1u);
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(devices.Receive(300ms));
}

// The same rows given to ResetDevice on the caller's thread, the MAC text as the worker reads
// it: the outcome comes back as a value with the destination the request went to, its text is
// the worker's last, and nothing reaches the window.
TEST_F(ResetTest, ResetDeviceReturnsItsOutcome)
{
    std::vector<ResetRun> runs = RunsOfEveryRow();
    // Sized before the threads start, so each thread writes an element of its own and the vector
    // never moves under them.
    std::vector<ActionResult> results(runs.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        CParvexState* state = runs[i].main->State();
        PrepareWindow(runs[i]);
        // Cuts the text as the worker's read does, leaving one place of the buffer for the
        // terminating zero.
        const std::string mac = runs[i].row.typed.substr(0, RESET_MAC_BUFFER_SIZE - 1);
        threads.emplace_back(
            [&, i, state, mac]
            {
                if (runs[i].row.noNetwork)
                    RunInEmptyNetwork(
                        [&] {
                            results[i] =
                                actions::ResetDevice(state->Plan(), state->DiscoveryPort(), mac);
                        });
                else
                    results[i] = actions::ResetDevice(state->Plan(), state->DiscoveryPort(), mac);
            });
    }
    // The results may be read only after these joins.
    for (auto& thread : threads)
        thread.join();

    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const ResetRow& row = runs[i].row;
        SCOPED_TRACE(row.name);
        // The network case is tested first: such a row has no sent text either and would otherwise
        // be taken for a refusal.
        const ActionOutcome expected = row.noNetwork ? ActionOutcome::SendFailed
                                       : row.sent    ? ActionOutcome::Sent
                                                     : ActionOutcome::Refused;
        EXPECT_EQ(results[i].outcome, expected);
        if (row.sent)
        {
            EXPECT_EQ(results[i].destination, row.destination);
        }
        // The outcome's text must equal the last one the worker shows for the same row, so both
        // paths are held to a single table.
        EXPECT_EQ(actions::ResetResultText(results[i], row.typed.substr(0, 31)), row.texts.back());
        // The window lent its plan and port, but its status line must stay untouched.
        EXPECT_TRUE(runs[i].main->StatusTexts().empty());
        const auto request = runs[i].devices->Receive(row.sent ? 500ms : 100ms);
        EXPECT_EQ(request.has_value(), row.sent.has_value());
        if (request && row.sent)
        {
            EXPECT_EQ(request->bytes, ResetRequest(*row.sent));
        }
        if (row.mode == BROADCAST_BOTH)
        {
            EXPECT_EQ(runs[i].main->State()->Plan().SubnetRotation().GetSubnetCount(),
                      row.sent ? 1 : 0)
                << "a refused text takes no destination";
        }
    }
}
