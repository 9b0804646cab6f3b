#pragma once

#include "search/CloseSignal.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// The lifetimes of the workers of one main window: each runs on a detached thread of its own
// and nobody on the window's thread waits for it. Once closed, no worker starts any more and
// every pause ends early.
class CWorkerThreads
{
public:
    using WorkerProc = unsigned (*)(void* state);

    // Starts `proc` on a detached thread with `state` as its argument; the thread keeps that
    // share until it ends, so what it was given outlives the window. False when no thread
    // could be started, and after Close().
    bool Start(WorkerProc proc, std::shared_ptr<void> state);
    // Waits until no worker runs (tests, and an orderly exit); false on time-out.
    bool WaitForAll(std::chrono::milliseconds timeout) const;

    // Raises the close signal and refuses every later start. Never waits for a worker.
    void Close();
    const CCloseSignal& Closing() const { return m_Closing; }

private:
    // Shared with the running threads, so a thread's last step never needs this object.
    struct LiveCount
    {
        std::mutex m_Lock;
        std::condition_variable m_Gone;
        int m_nLive = 0;
    };
    static void Ended(LiveCount& count);

    CCloseSignal m_Closing;
    const std::shared_ptr<LiveCount> m_pLive = std::make_shared<LiveCount>();
};
