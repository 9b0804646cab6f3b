#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Carries calls from any thread to the thread that owns a window. A call made on that thread
// runs at once; a call from another thread is queued, the window's thread is woken, and the
// caller waits until it has run, so one thread's calls apply in the order made and the
// window's thread never waits for anyone. Close() cuts the window off: queued calls are dropped,
// their callers wake, and no call runs any more. A toolkit supplies only the wake.
//
// A wake costs two thread switches, and under wine a trip through its server, so a burst of
// lines must not pay one per line: a call queued while a wake is on its way, or while the
// window's thread serves the queue, rides on that; the window's thread looks for the next call
// for a few microseconds after each one, and a caller looks for its call's end for a few
// microseconds before it sleeps. Every look is bounded, so an idle program stays idle, and the
// window's thread goes back to its event loop at the end of a slice, with a new wake for what
// is still queued.
class CWindowCallQueue : public std::enable_shared_from_this<CWindowCallQueue>
{
public:
    // Asks the window's thread to call `runPending` soon (a queued invoke, a posted message);
    // false when it cannot. It is called with the queue locked, so the window cannot be closed
    // between the check that it is open and the wake.
    using Wake = std::function<bool(std::function<void()> runPending)>;

    // The longest the window's thread serves calls that came after it was woken, before its
    // event loop has a turn (timers, input, painting): well inside a frame.
    static constexpr std::chrono::microseconds WINDOW_SLICE{4000};
    // How long the window's thread looks for the next call, and a caller for its call's end,
    // before each goes back to sleep: a little more than a line takes on either side. On the
    // worker's side that is its next datagram read, which under wine goes through wine's
    // socket layer and takes some 150-300 us; a look that ends before the next line comes
    // costs that line a wake through wine's server, and in a flood parvex.exe then read a fifth
    // fewer datagrams than the core. A window's own line takes a few microseconds.
    static constexpr std::chrono::microseconds NEXT_CALL_LOOK{1000};
    static constexpr std::chrono::microseconds CALL_END_LOOK{200};

    // With a wake: the thread that makes the queue is the window's. Without one: every call
    // runs on its caller's thread (a window that any thread may change, such as one in memory).
    // Tests give a slice of their own, to see what happens at its end.
    explicit CWindowCallQueue(Wake wake = {}, std::chrono::microseconds windowSlice = WINDOW_SLICE);

    // Runs `work` on the window's thread and returns once it has run; false (and `work` not
    // run) once the queue is closed or the window's thread could not be woken. What `work`
    // throws is thrown again here, on the caller's thread: a window short of memory for a line
    // tells the worker, which can say so, instead of ending the program from the event loop.
    bool Call(const std::function<void()>& work);
    // Window's thread: runs every call queued before it was called, oldest first, then those
    // that come while it serves, until none comes for a moment or its slice is over.
    void RunPending();

    // Never waits: a call already running finishes, every queued one is dropped.
    void Close();
    bool IsClosed() const;
    // Calls queued and not yet run (tests that must know that a caller waits).
    int PendingCalls() const;

private:
    enum class CallState
    {
        Queued, // also while it runs: only its end is ever waited for
        Done,
        Dropped
    };
    struct CPendingCall
    {
        explicit CPendingCall(const std::function<void()>* work) : pWork(work) {}

        const std::function<void()>* pWork;
        std::uint64_t nNumber = 0; // in the order queued
        // Written under the lock; read without it by a caller looking for its end. `thrown`
        // is set before the state that lets the caller read it.
        std::atomic<CallState> state{CallState::Queued};
        std::exception_ptr thrown;
    };

    bool RunsHere() const;
    static bool Ended(const CPendingCall& call);
    // Locked. False when the window's thread cannot be woken.
    bool WakeLocked();
    // Window's thread, unlocked: looks for a call numbered `after` or later for up to
    // NEXT_CALL_LOOK (and not past `until`); the queue itself tells, under the lock, what came.
    void LookForNextCall(std::uint64_t after, std::chrono::steady_clock::time_point until) const;

    const Wake m_Wake;
    const std::thread::id m_WindowThread;
    const std::chrono::microseconds m_WindowSlice;
    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    std::deque<CPendingCall*> m_Pending; // each on its caller's stack
    std::uint64_t m_nQueuedEver = 0;
    // One past the number of a call queued lately, for a look without the lock. Callers may
    // store out of order: a look may then miss a call, never take one that is not there.
    std::atomic<std::uint64_t> m_nLastQueued{0};
    int m_nSleepingCallers = 0; // callers waiting on m_Finished
    // A new call needs no wake of its own while a wake is on its way (posted, its RunPending
    // not begun) or the window's thread serves the queue: each looks at the queue, under the
    // lock, before it lets go of it.
    bool m_bWakeOnItsWay = false;
    bool m_bServing = false;
    bool m_bClosed = false;
};
