/*
 * Runs each worker on a detached thread and keeps a shared count of them, which WaitForAll()
 * watches fall to zero.
 */
#include "search/WorkerThreads.h"

#include "platform/DetachedThread.h"

bool CWorkerThreads::Start(WorkerProc proc, std::shared_ptr<void> state)
{
    if (!proc || m_Closing.IsRaised())
        return false;
    {
        // Counted before the thread exists; otherwise WaitForAll() could see zero while a worker
        // was just starting.
        std::lock_guard lock(m_pLive->m_Lock);
        ++m_pLive->m_nLive;
    }
    const bool started = platform::StartDetachedThread(
        [live = m_pLive, proc, state = std::move(state)]
        {
            proc(state.get());
            Ended(*live);
        });
    if (!started)
    {
        // No thread will run the lambda's Ended(), so the count is taken back here.
        Ended(*m_pLive);
        return false;
    }
    return true;
}

void CWorkerThreads::Ended(LiveCount& count)
{
    std::lock_guard lock(count.m_Lock);
    if (--count.m_nLive == 0)
        count.m_Gone.notify_all();
}

bool CWorkerThreads::WaitForAll(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_pLive->m_Lock);
    return m_pLive->m_Gone.wait_for(lock, timeout, [this] { return m_pLive->m_nLive == 0; });
}

void CWorkerThreads::Close()
{
    m_Closing.Raise();
}
