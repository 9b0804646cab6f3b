// The one call queue between workers and a window's thread, with this test's thread as the
// window's: it runs queued calls or closes the queue, and a worker thread makes the calls.

#include "search/WindowCallQueue.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <new>
#include <thread>
#include <vector>

namespace
{
using ::PrintTo;

enum class WindowStep
{
    RunPending, // the window's thread serves the queue
    Close,      // the window goes while the worker waits
};

struct WaitingCallRow
{
    const char* name;
    WindowStep step;
    // Both what Call must return and whether the queued function must have run.
    bool expectRun;
};

class WaitingCall : public ::testing::TestWithParam<WaitingCallRow>
{
};

TEST_P(WaitingCall, EndsAsTheWindowsThreadDecides)
{
    const WaitingCallRow& row = GetParam();
    // Atomic because the wake function runs for a call made on the worker while this thread reads
    // the count.
    std::atomic<int> wakes{0};
    // The wake function ignores the function it is handed and only reports success, so nothing
    // serves the queue until this thread does so itself.
    const auto queue = std::make_shared<CWindowCallQueue>(
        [&](const std::function<void()>&)
        {
            ++wakes;
            return true;
        });
    // A default id belongs to no running thread, so in the Close row it stays unequal to this
    // thread's id.
    std::thread::id ranOn;
    auto worker = std::async(std::launch::async, [&]
                             { return queue->Call([&] { ranOn = std::this_thread::get_id(); }); });
    // Acting before the call is queued would spoil both rows: RunPending would find nothing and
    // leave the later call waiting with nobody to serve it, and Close would refuse the call
    // instead of dropping a waiting one.
    while (queue->PendingCalls() == 0)
        std::this_thread::yield();
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(worker.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout)
        << "the worker waits for the window's thread";

    if (row.step == WindowStep::RunPending)
        queue->RunPending();
    else
        queue->Close();
    // get() waits for the worker to finish, so ranOn can be read without a lock afterwards.
    EXPECT_EQ(worker.get(), row.expectRun);
    EXPECT_EQ(ranOn == std::this_thread::get_id(), row.expectRun);
    EXPECT_EQ(queue->PendingCalls(), 0);
    // Whatever was dropped stays dropped.
    queue->RunPending();
    EXPECT_EQ(ranOn == std::this_thread::get_id(), row.expectRun);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, WaitingCall,
    ::testing::Values(WaitingCallRow{"RunByTheWindowsThread", WindowStep::RunPending, true},
                      WaitingCallRow{"DroppedAtClose", WindowStep::Close, false}),
    RowName{});

struct ImmediateRow
{
    const char* name;
    bool closed;
    bool wakeWorks;
    bool fromWorker;
    bool expectRun;
};

// Each row gets a fresh queue, and no row calls RunPending: a call that waited would hang the test
// instead of failing an expectation.
TEST(WindowCallQueue, CallsThatNeverWait)
{
    const ImmediateRow rows[] = {
        {"on the window's thread it runs at once", false, true, false, true},
        {"after close, from a worker", true, true, true, false},
        {"after close, on the window's thread", true, true, false, false},
        {"a thread that cannot be woken", false, false, true, false},
    };
    for (const ImmediateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        int wakes = 0;
        const auto queue = std::make_shared<CWindowCallQueue>(
            [&](const std::function<void()>&)
            {
                ++wakes;
                // False here is what makes the last row's call give up, leaving neither a waiting
                // caller nor a pending entry.
                return row.wakeWorks;
            });
        if (row.closed)
            queue->Close();
        bool ran = false;
        const auto call = [&] { return queue->Call([&] { ran = true; }); };
        // get() ends the worker's call before the plain ran and wakes variables are read.
        const bool result = row.fromWorker ? std::async(std::launch::async, call).get() : call();
        EXPECT_EQ(result, row.expectRun);
        EXPECT_EQ(ran, row.expectRun);
        EXPECT_EQ(queue->PendingCalls(), 0);
        // Only a worker calling an open queue tries a wake. The last row therefore counts 1
        // although its wake fails, and the other three count 0.
        EXPECT_EQ(wakes, row.fromWorker && !row.closed ? 1 : 0);
    }
}

TEST(WindowCallQueue, CallsRunOnTheWindowsThreadInTheOrderTheyCame)
{
    const auto queue =
        std::make_shared<CWindowCallQueue>([](const std::function<void()>&) { return true; });
    constexpr int WORKERS = 8;
    // Neither vector needs a lock: the queued functions run one after another inside RunPending on
    // this thread.
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<std::thread> workers;
    // Each worker calls only once the one before it waits, so the queue holds them in turn.
    for (int i = 0; i < WORKERS; ++i)
    {
        workers.emplace_back(
            [&, i]
            {
                queue->Call(
                    [&, i]
                    {
                        order.push_back(i);
                        threads.push_back(std::this_thread::get_id());
                    });
            });
        // Worker i brings the count to i + 1, so with i = 2 the loop goes on once three calls are
        // pending. Starting all workers at once would leave their order to the scheduler.
        while (queue->PendingCalls() < i + 1)
            std::this_thread::yield();
    }
    queue->RunPending();
    // Joining comes after RunPending, since each worker is blocked in Call until its function has
    // run.
    for (std::thread& worker : workers)
        worker.join();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(WORKERS));
    for (int i = 0; i < WORKERS; ++i)
    {
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
        EXPECT_EQ(threads[static_cast<std::size_t>(i)], std::this_thread::get_id());
    }
}

TEST(WindowCallQueue, WithoutAWakeEveryCallRunsOnItsCallersThread)
{
    // With no wake function there is no thread to hand calls to, so a call from another thread
    // completes without RunPending.
    const auto queue = std::make_shared<CWindowCallQueue>();
    std::thread::id ranOn;
    auto caller = std::async(std::launch::async,
                             [&]
                             {
                                 queue->Call([&] { ranOn = std::this_thread::get_id(); });
                                 return std::this_thread::get_id();
                             });
    const std::thread::id callerThread = caller.get();
    EXPECT_EQ(ranOn, callerThread);
    queue->Close();
    // Close is respected in this mode too: even a call on the closing thread is refused.
    EXPECT_FALSE(queue->Call([] {}));
}
} // namespace

// A call that throws on the window's thread (a line with no memory left for it) is thrown
// again at its caller; the window's thread goes on to the next call.
TEST(WindowCallQueue, WhatACallThrowsReachesItsCaller)
{
    const auto queue =
        std::make_shared<CWindowCallQueue>([](const std::function<void()>&) { return true; });
    auto throwing =
        std::async(std::launch::async, [&] { return queue->Call([] { throw std::bad_alloc(); }); });
    // The throwing call must be queued first, so that the second one is served after the
    // exception.
    while (queue->PendingCalls() < 1)
        std::this_thread::yield();
    bool nextRan = false;
    auto next =
        std::async(std::launch::async, [&] { return queue->Call([&] { nextRan = true; }); });
    while (queue->PendingCalls() < 2)
        std::this_thread::yield();
    EXPECT_NO_THROW(queue->RunPending());
    // The exception leaves Call on the worker, is stored in its future and is rethrown by get().
    EXPECT_THROW(throwing.get(), std::bad_alloc);
    EXPECT_TRUE(next.get());
    EXPECT_TRUE(nextRan);
}
