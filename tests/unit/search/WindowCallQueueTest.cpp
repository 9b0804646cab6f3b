// The one call queue between workers and a window's thread, with this test's thread as the
// window's: it runs queued calls or closes the queue, and a worker thread makes the calls.

#include "search/WindowCallQueue.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace
{
using ::PrintTo;

// The window's thread of a test: a wake posts its function here, and the test's thread runs
// what was posted, one at a time, as an event loop would.
class CPostedWakes
{
public:
    CWindowCallQueue::Wake Wake()
    {
        return [this](std::function<void()> runPending)
        {
            const std::lock_guard lock(m_Lock);
            m_Posted.push_back(std::move(runPending));
            ++m_nWakes;
            return true;
        };
    }

    int Wakes() const { return m_nWakes; }

    // Runs the oldest posted function; false when there is none.
    bool RunOne()
    {
        std::function<void()> posted;
        {
            const std::lock_guard lock(m_Lock);
            if (m_Posted.empty())
                return false;
            posted = std::move(m_Posted.front());
            m_Posted.pop_front();
        }
        posted();
        return true;
    }

private:
    std::mutex m_Lock;
    std::deque<std::function<void()>> m_Posted;
    std::atomic<int> m_nWakes{0};
};

// Until `calls` calls wait in the queue: a worker's call has been queued.
void WaitUntilQueued(const CWindowCallQueue& queue, int calls)
{
    while (queue.PendingCalls() < calls)
        std::this_thread::yield();
}

enum class WindowStep
{
    RunPending, // the window's thread serves the queue
    Close,      // the window goes while the worker waits
};

struct WaitingCallRow
{
    const char* name;
    WindowStep step;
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

// Whatever the slice, one wake serves every call queued before it, oldest first.
TEST(WindowCallQueue, CallsRunOnTheWindowsThreadInTheOrderTheyCame)
{
    for (const std::chrono::microseconds slice :
         {CWindowCallQueue::WINDOW_SLICE, std::chrono::microseconds(0)})
    {
        SCOPED_TRACE(slice.count());
        const auto queue = std::make_shared<CWindowCallQueue>(
            [](const std::function<void()>&) { return true; }, slice);
        constexpr int WORKERS = 8;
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
            WaitUntilQueued(*queue, i + 1);
        }
        queue->RunPending();
        for (std::thread& worker : workers)
            worker.join();
        ASSERT_EQ(order.size(), static_cast<std::size_t>(WORKERS));
        for (int i = 0; i < WORKERS; ++i)
        {
            EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
            EXPECT_EQ(threads[static_cast<std::size_t>(i)], std::this_thread::get_id());
        }
    }
}

// A wake per call is what makes a burst of lines slow; a call left without one waits forever.
TEST(WindowCallQueue, WakesTheWindowsThreadOnlyWhenNoWakeIsOnItsWay)
{
    CPostedWakes loop;
    // A slice that never ends here, so that whatever comes while it is served rides on it.
    const auto queue = std::make_shared<CWindowCallQueue>(
        loop.Wake(), std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::hours(1)));
    std::vector<int> order;
    const auto callFrom = [&](int n)
    {
        return std::async(std::launch::async,
                          [&, n] { return queue->Call([&, n] { order.push_back(n); }); });
    };

    auto first = callFrom(1);
    WaitUntilQueued(*queue, 1);
    auto second = callFrom(2);
    WaitUntilQueued(*queue, 2);
    EXPECT_EQ(loop.Wakes(), 1) << "the second call rides on the first one's wake";
    // A call made while the window's thread serves the queue rides on that too.
    std::future<bool> third;
    auto nested = std::async(std::launch::async,
                             [&]
                             {
                                 return queue->Call(
                                     [&]
                                     {
                                         order.push_back(0);
                                         third = callFrom(3);
                                         WaitUntilQueued(*queue, 1);
                                     });
                             });
    WaitUntilQueued(*queue, 3);
    EXPECT_TRUE(loop.RunOne());
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(nested.get());
    EXPECT_TRUE(third.get());
    EXPECT_EQ(loop.Wakes(), 1);

    // The window's thread has gone back to its event loop: the next call wakes it again.
    auto fourth = callFrom(4);
    WaitUntilQueued(*queue, 1);
    EXPECT_EQ(loop.Wakes(), 2);
    EXPECT_TRUE(loop.RunOne());
    EXPECT_TRUE(fourth.get());
    EXPECT_FALSE(loop.RunOne()) << "no wake left over";
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3, 4}));
}

// A worker that keeps calling must not keep the window's thread from its timers and input,
// and what is still queued when the slice ends gets a wake of its own.
TEST(WindowCallQueue, AtTheEndOfItsSliceTheWindowsThreadLeavesAWakeForWhatIsQueued)
{
    CPostedWakes loop;
    const auto queue =
        std::make_shared<CWindowCallQueue>(loop.Wake(), std::chrono::microseconds(0));
    std::vector<int> order;
    std::future<bool> second;
    auto first = std::async(
        std::launch::async,
        [&]
        {
            return queue->Call(
                [&]
                {
                    order.push_back(1);
                    // Queued after the wake, while its slice is served.
                    second = std::async(std::launch::async,
                                        [&] { return queue->Call([&] { order.push_back(2); }); });
                    WaitUntilQueued(*queue, 1);
                });
        });
    WaitUntilQueued(*queue, 1);
    EXPECT_TRUE(loop.RunOne());
    EXPECT_TRUE(first.get());
    EXPECT_EQ(queue->PendingCalls(), 1) << "the second call waits for the next turn";
    EXPECT_EQ(loop.Wakes(), 2) << "and the thread is woken for it";
    EXPECT_TRUE(loop.RunOne());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

// Workers racing the window's thread as it goes back to its event loop, slice after slice:
// every call runs once, on the window's thread, in its worker's order, and none is left
// waiting for a wake that never comes.
TEST(WindowCallQueue, EveryCallIsServedWhileWorkersRaceTheWindowsThread)
{
    for (const std::chrono::microseconds slice :
         {std::chrono::microseconds(0), std::chrono::microseconds(50),
          CWindowCallQueue::WINDOW_SLICE})
    {
        SCOPED_TRACE(slice.count());
        CPostedWakes loop;
        const auto queue = std::make_shared<CWindowCallQueue>(loop.Wake(), slice);
        constexpr int WORKERS = 3;
        constexpr int CALLS = 2000;
        const std::thread::id window = std::this_thread::get_id();
        std::vector<std::vector<int>> ran(WORKERS);
        std::atomic<int> offThread{0};
        std::atomic<int> finished{0};
        std::vector<std::thread> workers;
        for (int w = 0; w < WORKERS; ++w)
            workers.emplace_back(
                [&, w]
                {
                    for (int n = 0; n < CALLS; ++n)
                        queue->Call(
                            [&, w, n]
                            {
                                ran[static_cast<std::size_t>(w)].push_back(n);
                                if (std::this_thread::get_id() != window)
                                    ++offThread;
                            });
                    ++finished;
                });
        // A hang guard, not a measure: a lost wake leaves a worker waiting for good.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (finished < WORKERS && std::chrono::steady_clock::now() < giveUp)
            if (!loop.RunOne())
                std::this_thread::yield();
        EXPECT_EQ(finished, WORKERS) << "a call was left without a wake";
        queue->Close();
        for (std::thread& worker : workers)
            worker.join();
        EXPECT_EQ(offThread, 0);
        for (const std::vector<int>& calls : ran)
        {
            ASSERT_EQ(calls.size(), static_cast<std::size_t>(CALLS));
            for (int n = 0; n < CALLS; ++n)
                EXPECT_EQ(calls[static_cast<std::size_t>(n)], n);
        }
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
    WaitUntilQueued(*queue, 1);
    bool nextRan = false;
    auto next =
        std::async(std::launch::async, [&] { return queue->Call([&] { nextRan = true; }); });
    WaitUntilQueued(*queue, 2);
    EXPECT_NO_THROW(queue->RunPending());
    EXPECT_THROW(throwing.get(), std::bad_alloc);
    EXPECT_TRUE(next.get());
    EXPECT_TRUE(nextRan);
}
