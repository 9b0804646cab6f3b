#pragma once

#include <condition_variable>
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
class CWindowCallQueue : public std::enable_shared_from_this<CWindowCallQueue>
{
public:
    // Asks the window's thread to call `runPending` soon (a queued invoke, a posted message);
    // false when it cannot. It is called with the queue locked, so the window cannot be closed
    // between the check that it is open and the wake.
    using Wake = std::function<bool(std::function<void()> runPending)>;

    // With a wake: the thread that makes the queue is the window's. Without one: every call
    // runs on its caller's thread (a window that any thread may change, such as one in memory).
    explicit CWindowCallQueue(Wake wake = {});

    // Runs `work` on the window's thread and returns once it has run; false (and `work` not
    // run) once the queue is closed or the window's thread could not be woken. What `work`
    // throws is thrown again here, on the caller's thread: a window short of memory for a line
    // tells the worker, which can say so, instead of ending the program from the event loop.
    bool Call(const std::function<void()>& work);
    // Window's thread: runs every queued call, oldest first.
    void RunPending();

    // Never waits: a call already running finishes, every queued one is dropped.
    void Close();
    bool IsClosed() const;
    // Calls queued and not yet run (tests that must know that a caller waits).
    int PendingCalls() const;

private:
    enum class CallState
    {
        Queued,
        Running,
        Done,
        Dropped
    };
    struct CPendingCall
    {
        const std::function<void()>* pWork;
        CallState state = CallState::Queued;
        std::exception_ptr thrown;
    };

    bool RunsHere() const;

    const Wake m_Wake;
    const std::thread::id m_WindowThread;
    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    std::deque<std::shared_ptr<CPendingCall>> m_Pending;
    bool m_bClosed = false;
};
