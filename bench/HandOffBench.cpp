// What one awaited window call costs between two threads, against what the machine's cores
// take to hand a value to each other and back. A burst lists each line through one such call,
// so a window's time over the core's is mostly this figure times the lines.
//   BM_CoresRoundTrip    one thread writes a flag, the other answers it: the floor that any
//                        hand-off between two cores pays, set by the machine, not the program
//   BM_WindowCall        one call through the window's call queue, its work a device line's
//                        text copied on the window's thread, as a list line is
// Both threads are left where the system puts them, as the program's are: on a virtual machine
// the floor changes from run to run with the cores the host gives, and this figure with it.

#include "search/WindowCallQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace
{
// One beat of a wait for the other thread. Now and then it hands the core over, in case the
// system has put both threads on one core, where a spin alone would wait out a whole slice.
inline void Pause(unsigned& beats)
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (++beats % 256 == 0)
        std::this_thread::yield();
}

void BM_CoresRoundTrip(benchmark::State& state)
{
    std::atomic<std::uint64_t> asked{0}, answered{0};
    std::atomic<bool> stop{false};
    std::thread other(
        [&]
        {
            std::uint64_t seen = 0;
            unsigned beats = 0;
            while (!stop.load(std::memory_order_relaxed))
            {
                const std::uint64_t now = asked.load(std::memory_order_acquire);
                if (now == seen)
                {
                    Pause(beats);
                    continue;
                }
                seen = now;
                answered.store(now, std::memory_order_release);
            }
        });
    std::uint64_t n = 0;
    unsigned beats = 0;
    for (auto _ : state)
    {
        asked.store(++n, std::memory_order_release);
        while (answered.load(std::memory_order_acquire) != n)
            Pause(beats);
    }
    stop = true;
    other.join();
}
BENCHMARK(BM_CoresRoundTrip)->UseRealTime()->Unit(benchmark::kNanosecond);

// A window's thread as a toolkit runs one: it sleeps until a wake is posted, then runs it.
class CEventLoopThread
{
public:
    CEventLoopThread() : m_Thread([this] { Serve(); })
    {
        std::unique_lock lock(m_Lock);
        m_Woken.wait(lock, [this] { return m_pQueue != nullptr; });
    }

    ~CEventLoopThread()
    {
        m_pQueue->Close();
        {
            const std::lock_guard lock(m_Lock);
            m_bStop = true;
        }
        m_Woken.notify_all();
        m_Thread.join();
    }

    CWindowCallQueue& Queue() { return *m_pQueue; }

private:
    // The queue is made here, so that this thread is the window's.
    void Serve()
    {
        std::unique_lock lock(m_Lock);
        m_pQueue = std::make_shared<CWindowCallQueue>([this](std::function<void()> runPending)
                                                      { return Post(std::move(runPending)); });
        m_Woken.notify_all();
        for (;;)
        {
            m_Woken.wait(lock, [this] { return m_bStop || !m_Posted.empty(); });
            if (m_bStop)
                return;
            auto next = std::move(m_Posted.front());
            m_Posted.pop_front();
            lock.unlock();
            next();
            lock.lock();
        }
    }

    bool Post(std::function<void()> runPending)
    {
        {
            const std::lock_guard lock(m_Lock);
            m_Posted.push_back(std::move(runPending));
        }
        m_Woken.notify_one();
        return true;
    }

    std::mutex m_Lock;
    std::condition_variable m_Woken;
    std::deque<std::function<void()>> m_Posted;
    std::shared_ptr<CWindowCallQueue> m_pQueue;
    bool m_bStop = false;
    std::thread m_Thread; // last: it uses the members above
};

void BM_WindowCall(benchmark::State& state)
{
    CEventLoopThread window;
    std::string line = "TSQ:  Press line 1234  (not on this computer's networks)";
    std::string shown;
    std::size_t n = 0;
    for (auto _ : state)
    {
        line[6] = static_cast<char>('a' + n++ % 26); // a new text each call, as a burst's are
        window.Queue().Call([&] { shown = line; });
    }
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_WindowCall)->UseRealTime()->Unit(benchmark::kNanosecond);
} // namespace

BENCHMARK_MAIN();
