/*
 * Lets other threads run work on the window's thread and wait for its result. Call queues the work
 * and wakes that thread, RunPending runs it there, and Close drops what has not begun; m_Lock
 * guards the queue and each call's state.
 */
#include "search/WindowCallQueue.h"

#include <algorithm>

CWindowCallQueue::CWindowCallQueue(Wake wake)
    : m_Wake(std::move(wake)), m_WindowThread(std::this_thread::get_id())
{
}

bool CWindowCallQueue::RunsHere() const
{
    // Without a wake function every thread counts as the window's, and work runs in place.
    return !m_Wake || std::this_thread::get_id() == m_WindowThread;
}

bool CWindowCallQueue::Call(const std::function<void()>& work)
{
    if (RunsHere())
    {
        if (IsClosed())
            return false;
        work();
        return true;
    }

    auto call = std::make_shared<CPendingCall>(CPendingCall{&work});
    std::unique_lock lock(m_Lock);
    if (m_bClosed)
        return false;
    m_Pending.push_back(call);
    // The wake is called with m_Lock held, so it must post the function and not run it in place:
    // RunPending takes the same lock.
    if (!m_Wake([self = shared_from_this()] { self->RunPending(); }))
    {
        // The lock was held since the push, so the call is still queued and find cannot miss it.
        m_Pending.erase(std::find(m_Pending.begin(), m_Pending.end(), call));
        return false;
    }
    // A running call is waited for even past a close: `work` refers to this caller's values.
    m_Finished.wait(
        lock, [&] { return call->state == CallState::Done || call->state == CallState::Dropped; });
    if (call->thrown)
        std::rethrow_exception(call->thrown);
    return call->state == CallState::Done;
}

void CWindowCallQueue::RunPending()
{
    for (;;)
    {
        std::shared_ptr<CPendingCall> call;
        {
            const std::lock_guard lock(m_Lock);
            if (m_bClosed || m_Pending.empty())
                return;
            call = m_Pending.front();
            m_Pending.pop_front();
            call->state = CallState::Running;
        }
        // Work runs without the lock, since it may itself use the queue.
        std::exception_ptr thrown;
        try
        {
            (*call->pWork)();
        }
        catch (...)
        {
            thrown = std::current_exception();
        }
        {
            const std::lock_guard lock(m_Lock);
            call->state = CallState::Done;
            call->thrown = thrown;
        }
        m_Finished.notify_all();
    }
}

void CWindowCallQueue::Close()
{
    {
        const std::lock_guard lock(m_Lock);
        m_bClosed = true;
        for (const auto& call : m_Pending)
            call->state = CallState::Dropped;
        m_Pending.clear();
    }
    m_Finished.notify_all();
}

bool CWindowCallQueue::IsClosed() const
{
    const std::lock_guard lock(m_Lock);
    return m_bClosed;
}

int CWindowCallQueue::PendingCalls() const
{
    const std::lock_guard lock(m_Lock);
    return static_cast<int>(m_Pending.size());
}
