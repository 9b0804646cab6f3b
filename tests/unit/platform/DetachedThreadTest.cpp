#include "platform/DetachedThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace
{
// Counts bodies that have yet to run, and wakes the waiter when none is left.
class CPendingBodies
{
public:
    void Add(int count)
    {
        std::lock_guard lock(m_Lock);
        m_nPending += count;
    }
    void Done()
    {
        std::lock_guard lock(m_Lock);
        if (--m_nPending == 0)
            m_Changed.notify_all();
    }
    // The bodies still pending after `timeout`.
    int WaitForNone(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_Lock);
        m_Changed.wait_for(lock, timeout, [this] { return m_nPending == 0; });
        return m_nPending;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_nPending = 0;
};
} // namespace

// Workers start in small bursts, as clicks do, and each burst ends quickly: every body must
// run, including those started while the previous burst's threads are still ending.
TEST(DetachedThread, EveryBodyOfManyShortBurstsRuns)
{
    constexpr int ROUNDS = 300;
    constexpr int BURST = 8;
    CPendingBodies pending;
    for (int round = 0; round < ROUNDS; ++round)
    {
        pending.Add(BURST);
        for (int i = 0; i < BURST; ++i)
            ASSERT_TRUE(platform::StartDetachedThread([&pending] { pending.Done(); }));
        ASSERT_EQ(pending.WaitForNone(10s), 0) << "bodies that never ran, in round " << round;
    }
}

// The thread owns what the body holds and lets it go when the body is done.
TEST(DetachedThread, BodyAndItsCapturesAreReleasedAfterTheRun)
{
    CPendingBodies pending;
    pending.Add(1);
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    int seen = 0;
    ASSERT_TRUE(platform::StartDetachedThread(
        [held = std::move(held), &seen, &pending]
        {
            seen = *held;
            pending.Done();
        }));
    ASSERT_EQ(pending.WaitForNone(10s), 0);
    EXPECT_EQ(seen, 7);
    // Released right after the body returns, on the ending thread.
    for (int i = 0; i < 1000 && !watch.expired(); ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(watch.expired()) << "the body's captures outlived its thread";
}
