#include "search/WindowCallQueue.h"

CWindowCallQueue::CWindowCallQueue(Wake wake)
    : m_Wake(std::move(wake)), m_WindowThread(std::this_thread::get_id())
{
}

bool CWindowCallQueue::RunsHere() const
{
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

    // On this stack: the caller returns only once its call is Done or Dropped, and by then the
    // queue holds it no more.
    CPendingCall call{&work};
    std::unique_lock lock(m_Lock);
    if (m_bClosed)
        return false;
    m_Pending.push_back(&call);
    if (!m_bServed)
    {
        if (!m_Wake([self = shared_from_this()] { self->RunPending(); }))
        {
            m_Pending.pop_back();
            return false;
        }
        m_bServed = true;
    }
    // A running call is waited for even past a close: `work` refers to this caller's values.
    m_Finished.wait(lock, [&]
                    { return call.state == CallState::Done || call.state == CallState::Dropped; });
    return call.state == CallState::Done;
}

void CWindowCallQueue::RunPending()
{
    const auto slice = std::chrono::steady_clock::now() + WINDOW_SLICE;
    for (;;)
    {
        CPendingCall* call = nullptr;
        {
            const std::lock_guard lock(m_Lock);
            if (m_bClosed)
                return;
            if (m_Pending.empty())
            {
                // Served again only by a new wake: the next caller sends one.
                m_bServed = false;
                return;
            }
            // The event loop's turn (timers, input, painting); a wake brings the thread back,
            // and without one it serves on.
            if (std::chrono::steady_clock::now() >= slice &&
                m_Wake([self = shared_from_this()] { self->RunPending(); }))
                return;
            call = m_Pending.front();
            m_Pending.pop_front();
            call->state = CallState::Running;
        }
        (*call->pWork)();
        {
            const std::lock_guard lock(m_Lock);
            // The caller may return as soon as it reads Done: `call` is not touched after.
            call->state = CallState::Done;
        }
        m_Finished.notify_all();
    }
}

void CWindowCallQueue::Close()
{
    {
        const std::lock_guard lock(m_Lock);
        m_bClosed = true;
        for (CPendingCall* call : m_Pending)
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
