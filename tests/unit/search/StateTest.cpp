/*
 * Tests of pauses that a close signal can cut short, of the values a new state holds, of the gate
 * between a state and its window, and of how long workers keep a state alive. Most build a
 * CParvexState over a CRecordingWindow, act through the state, and read the recording back.
 * Close() links them: after it the signal is raised, window calls are dropped, the window is
 * released and new workers are refused. The worker tests also share one global gate, which must be
 * set before the worker starts and stay valid until WaitForAll reports that it has ended.
 */
#include "SearchTesting.h"

#include "platform/WindowsHeaders.h"
#include "search/BusyWait.h"
#include "search/ControlIds.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <ostream>

#include <ctime>
#include <functional>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

// CPU time the calling thread has used.
std::chrono::nanoseconds ThreadCpuTime()
{
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    // FILETIME splits a 64-bit count into two 32-bit halves. The high half is widened before the
    // shift, or its bits would be lost: high 1 and low 0 give 4294967296.
    auto ticks = [](const FILETIME& time)
    { return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; };
    // One tick is 100 ns, so 400 ms of work is 4,000,000 ticks. Kernel time counts too, since a
    // loop of system calls would burn its time there.
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
#else
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
}

TEST(BusyWait, SleepsForTheWholePauseWithoutSpinning)
{
    CCloseSignal closing;
    // The clock covers the calling thread alone, so BusyWait has to run on this same thread for
    // the difference to mean anything.
    const auto cpuBefore = ThreadCpuTime();
    const auto start = std::chrono::steady_clock::now();

    BusyWait(400, closing);

    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 400ms);
    // The upper bound is loose because a loaded machine may wake the thread late; the lower bound
    // is exact.
    EXPECT_LT(elapsed, 3s);
    // A loop polling the clock would burn about the whole 400 ms.
    EXPECT_LT(ThreadCpuTime() - cpuBefore, 100ms);
}

TEST(BusyWait, EndsEarlyWhenTheWindowCloses)
{
    // Shared with the waiter, which a pause that ignores the close would leave running.
    const auto closing = std::make_shared<CCloseSignal>();
    // Shared like the signal, so a detached waiter can still set it after the test has returned.
    const auto ended = std::make_shared<std::promise<void>>();
    std::future<void> end = ended->get_future();
    // A pause of a day: only the close can end it within the test.
    std::thread waiter(
        [closing, ended]
        {
            // 86,400,000 ms, which still fits a 32-bit int.
            BusyWait(24 * 60 * 60 * 1000, *closing);
            ended->set_value();
        });
    std::this_thread::sleep_for(50ms); // let the pause begin before the window closes
    closing->Raise();
    // A join has no timeout, so the wait goes through the future and a pause that never ends fails
    // the test instead of hanging it.
    const bool endedByClose = end.wait_for(60s) == std::future_status::ready;
    // Destroying a joinable std::thread terminates the process, so the thread is joined or
    // detached before the result is checked.
    if (endedByClose)
        waiter.join();
    else
        waiter.detach(); // still pausing: leave it to the end of the process
    EXPECT_TRUE(endedByClose) << "the pause went on after the window closed";
}

TEST(BusyWait, RaisedSignalMakesEveryLaterPauseReturnAtOnce)
{
    CCloseSignal closing;
    // WaitFor returns true when its time runs out and false when the signal is raised.
    EXPECT_TRUE(closing.WaitFor(1)) << "a pause that ran out";
    closing.Raise();
    const auto start = std::chrono::steady_clock::now();
    // Nothing lowers the signal between the two pauses. Waited out, they would take 10 s, so
    // staying under 2 s shows that both returned early.
    EXPECT_FALSE(closing.WaitFor(5000));
    BusyWait(5000, closing);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(ParvexState, ValuesBeforeTheWindowOpens)
{
    const auto state = CParvexState::Create(std::make_shared<CRecordingWindow>());
    EXPECT_EQ(state->Plan().GetBroadcastMode(), BROADCAST_STANDARD);
    EXPECT_EQ(state->Plan().GetCustomBroadcast(), 0xFFFFFFFFu);
    EXPECT_EQ(state->Plan().SubnetRotation().GetSubnetCount(), 0);
    EXPECT_TRUE(state->Session().GetStopSearch()) << "no search runs yet";
    EXPECT_FALSE(state->Session().IsSearchRunning());
    EXPECT_EQ(state->View().DeviceCount(), 0);
    EXPECT_TRUE(state->DeviceList().Empty());
    EXPECT_EQ(state->DiscoveryPort(), DISCOVERY_PORT);
    EXPECT_EQ(CParvexState::Create(nullptr, {}, 4711)->DiscoveryPort(), 4711);
}

struct GateRow
{
    const char* name;
    std::function<int(CWindowOperations&)> call; // a read's result, or 0 for a write
    // What the call must return once the state is closed: -1 for a selection or an added entry,
    // otherwise 0.
    int closedResult;
};

class ClosedWindowGate : public ::testing::TestWithParam<GateRow>
{
};

TEST_P(ClosedWindowGate, CallsReachTheWindowUntilCloseThenAreDropped)
{
    const GateRow& row = GetParam();
    const auto window = std::make_shared<CRecordingWindow>();
    const auto state = CParvexState::Create(window);
    state->Window().AddDeviceLine("open");
    state->Window().SelectDeviceLine(0);
    state->Window().SetCheck(1);
    state->Window().AddString("Locate");
    state->Window().SetCurSel(0);
    window->UserTypeText(IDC_RESET_MAC, "02:1a:2b:3c:4d:5e");
    // Counted after the setup calls, so the row's own call must add exactly one entry, reads
    // included.
    const std::size_t before = window->Log().size();
    row.call(state->Window());
    ASSERT_EQ(window->Log().size(), before + 1) << "an open window gets the call";

    state->Close();
    // Taken after Close, so anything Close itself logs is not held against the row. The test's own
    // pointer keeps the window readable.
    const auto logBefore = window->Log();
    const auto shownBefore = window->Snapshot();

    // A write row returns 0 either way, so for those the unchanged log is the real check.
    EXPECT_EQ(row.call(state->Window()), row.closedResult);
    EXPECT_EQ(window->Log(), logBefore) << "nothing reaches a closed window";
    EXPECT_EQ(window->Snapshot().texts, shownBefore.texts);
    EXPECT_EQ(window->Snapshot().lines, shownBefore.lines);
    EXPECT_TRUE(state->Workers().Closing().IsRaised());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ClosedWindowGate,
    ::testing::Values(GateRow{"SetDlgItemText",
                              [](CWindowOperations& w)
                              {
                                  w.SetDlgItemText(IDC_STATUS, "late");
                                  return 0;
                              },
                              0},
                      GateRow{"GetDlgItemText",
                              [](CWindowOperations& w)
                              {
                                  // Filled beforehand so that a closed read must empty the buffer
                                  // as well as return 0. Left as "stale", the row yields -100,
                                  // which matches no expected result.
                                  char buffer[32] = "stale";
                                  const int copied =
                                      w.GetDlgItemText(IDC_RESET_MAC, buffer, sizeof buffer);
                                  return buffer[0] == '\0' ? copied : -100;
                              },
                              0},
                      GateRow{"AddDeviceLine",
                              [](CWindowOperations& w)
                              {
                                  w.AddDeviceLine("late");
                                  return 0;
                              },
                              0},
                      GateRow{"SelectDeviceLine",
                              [](CWindowOperations& w)
                              {
                                  w.SelectDeviceLine(0);
                                  return 0;
                              },
                              0},
                      GateRow{"GetSelectedDeviceLine",
                              [](CWindowOperations& w) { return w.GetSelectedDeviceLine(); }, -1},
                      GateRow{"ResetDeviceLines",
                              [](CWindowOperations& w)
                              {
                                  w.ResetDeviceLines();
                                  return 0;
                              },
                              0},
                      GateRow{"GetCheck", [](CWindowOperations& w) { return w.GetCheck(); }, 0},
                      GateRow{"SetCheck",
                              [](CWindowOperations& w)
                              {
                                  w.SetCheck(0);
                                  return 0;
                              },
                              0},
                      GateRow{"AddString", [](CWindowOperations& w) { return w.AddString("Late"); },
                              -1},
                      GateRow{"SetCurSel",
                              [](CWindowOperations& w)
                              {
                                  w.SetCurSel(0);
                                  return 0;
                              },
                              0},
                      GateRow{"GetCurSel", [](CWindowOperations& w) { return w.GetCurSel(); }, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowGate, CloseReleasesTheWindowOperations)
{
    auto window = std::make_shared<CRecordingWindow>();
    const std::weak_ptr<CRecordingWindow> watch = window;
    // Moved in, so the test keeps no share of its own. The state outlives the check, so an expired
    // watch shows that Close let go, not the destructor.
    const auto state = CParvexState::Create(std::move(window));
    state->Close();
    EXPECT_TRUE(watch.expired()) << "the window's side may go as soon as it has closed";
}

// A worker blocked until the test lets it go; the procedures are plain functions, as the
// workers are.
struct WorkerGate
{
    // A promise can be set only once, so each gate serves a single worker.
    std::promise<void> started;
    std::promise<void> release;
    // Must stay declared after release, since members are initialised in that order.
    std::shared_future<void> released = release.get_future().share();
    std::weak_ptr<CParvexState> seen;
};
// A worker receives only the state as its parameter, so it finds its gate here.
WorkerGate* g_pWorkerGate = nullptr;

unsigned BlockedWorker(void* parameter)
{
    // Stored before started is set, so a test that has waited on started can read it. Being weak,
    // it does not prolong the state's life.
    g_pWorkerGate->seen = static_cast<CParvexState*>(parameter)->weak_from_this();
    g_pWorkerGate->started.set_value();
    g_pWorkerGate->released.wait();
    return 1;
}

TEST(Workers, WaitForWorkersAndTheWorkersShareOfTheState)
{
    WorkerGate gate;
    g_pWorkerGate = &gate;
    auto state = CParvexState::Create(std::make_shared<CRecordingWindow>());
    CParvexState* const raw = state.get();
    // Asserted, because the wait on started would never end if no worker ran.
    ASSERT_TRUE(state->Workers().Start(BlockedWorker, state));
    gate.started.get_future().wait();

    EXPECT_FALSE(state->Workers().WaitForAll(50ms));
    const std::weak_ptr<CParvexState> watch = state;
    state.reset();
    EXPECT_FALSE(watch.expired()) << "the worker keeps the state alive";
    EXPECT_EQ(gate.seen.lock().get(), raw);

    // Taken while the worker is still blocked. After the release the worker's share may be the
    // last to go, leaving no state to call WaitForAll on.
    const auto keep = watch.lock();
    gate.release.set_value();
    // The gate is a local, so the worker must be finished with it before the test returns.
    EXPECT_TRUE(keep->Workers().WaitForAll(5s));
    g_pWorkerGate = nullptr;
}

TEST(Workers, NoWorkerStartsAfterClose)
{
    const auto state = CParvexState::Create(std::make_shared<CRecordingWindow>());
    state->Close();
    EXPECT_FALSE(state->Workers().Start(BlockedWorker, state));
    // With no time allowed, true means that the refused start left no worker to wait for.
    EXPECT_TRUE(state->Workers().WaitForAll(0ms));
}

TEST(Workers, ClosingWithAWorkerRunningNeverWaitsForIt)
{
    WorkerGate gate;
    g_pWorkerGate = &gate;
    const auto state = CParvexState::Create(std::make_shared<CRecordingWindow>());
    ASSERT_TRUE(state->Workers().Start(BlockedWorker, state));
    gate.started.get_future().wait();
    state->Close(); // returns although the worker is still blocked
    // Still false, so Close returned before the worker ended. A Close that waited would hang here,
    // as the release comes only afterwards.
    EXPECT_FALSE(state->Workers().WaitForAll(10ms));
    gate.release.set_value();
    EXPECT_TRUE(state->Workers().WaitForAll(5s));
    g_pWorkerGate = nullptr;
}
} // namespace
