#include "search/WorkerThreads.h"

#include <system_error>
#include <thread>

bool CWorkerThreads::Start(WorkerProc proc, std::shared_ptr<void> state)
{
    if (!proc || m_Closing.IsRaised())
        return false;
    {
        std::lock_guard lock(m_pLive->m_Lock);
        ++m_pLive->m_nLive;
    }
    try
    {
        std::thread(
            [live = m_pLive, proc, state = std::move(state)]
            {
                proc(state.get());
                Ended(*live);
            })
            .detach();
    }
    catch (const std::system_error&)
    {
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
