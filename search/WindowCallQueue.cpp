#include "search/WindowCallQueue.h"

#include <algorithm>

namespace
{
using Clock = std::chrono::steady_clock;

// One beat of a bounded look: tells the core that this thread spins, and lets its sibling
// hyper-thread run.
inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until `found()` holds or `until` passes; the clock is read every few beats only.
template <class Found> bool LookUntil(Clock::time_point until, Found found)
{
    for (;;)
    {
        for (int beat = 0; beat < 32; ++beat)
        {
            if (found())
                return true;
            Pause();
        }
        if (Clock::now() >= until)
            return found();
        // A thread that shares this core with the other side (on a busy or small machine)
        // hands it the core rather than spin while it waits.
        std::this_thread::yield();
    }
}
} // namespace

CWindowCallQueue::CWindowCallQueue(Wake wake, std::chrono::microseconds windowSlice)
    : m_Wake(std::move(wake)), m_WindowThread(std::this_thread::get_id()),
      m_WindowSlice(windowSlice)
{
}

bool CWindowCallQueue::RunsHere() const
{
    // Without a wake function every thread counts as the window's, and work runs in place.
    return !m_Wake || std::this_thread::get_id() == m_WindowThread;
}

bool CWindowCallQueue::Ended(const CPendingCall& call)
{
    const CallState state = call.state.load(std::memory_order_acquire);
    return state == CallState::Done || state == CallState::Dropped;
}

bool CWindowCallQueue::WakeLocked()
{
    return m_Wake([self = shared_from_this()] { self->RunPending(); });
}

void CWindowCallQueue::LookForNextCall(std::uint64_t after, Clock::time_point until) const
{
    LookUntil(std::min(until, Clock::now() + NEXT_CALL_LOOK),
              [&] { return m_nLastQueued.load(std::memory_order_acquire) > after; });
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

    // The record lives here: this caller returns only once its call has ended, and neither the
    // window's thread nor a close touches a record after marking it ended.
    CPendingCall record(&work);
    CPendingCall* const call = &record;
    std::unique_lock lock(m_Lock);
    if (m_bClosed)
        return false;
    call->nNumber = m_nQueuedEver++;
    m_Pending.push_back(call);
    if (!m_bWakeOnItsWay && !m_bServing)
    {
        bool woken = false;
        try
        {
            woken = WakeLocked();
        }
        catch (...)
        {
            m_Pending.pop_back();
            throw;
        }
        if (!woken)
        {
            m_Pending.pop_back();
            return false;
        }
        m_bWakeOnItsWay = true;
    }
    lock.unlock();
    // Told once the lock is free, so that the window's thread, which takes it next, seldom
    // finds it held: under wine a lock that must be waited for costs a trip to its server.
    m_nLastQueued.store(call->nNumber + 1, std::memory_order_release);
    // A running call is waited for even past a close: `work` refers to this caller's values.
    if (!LookUntil(Clock::now() + CALL_END_LOOK, [&] { return Ended(*call); }))
    {
        lock.lock();
        ++m_nSleepingCallers;
        m_Finished.wait(lock, [&] { return Ended(*call); });
        --m_nSleepingCallers;
        lock.unlock();
    }
    if (call->thrown)
        std::rethrow_exception(call->thrown);
    return call->state.load(std::memory_order_acquire) == CallState::Done;
}

void CWindowCallQueue::RunPending()
{
    std::unique_lock lock(m_Lock);
    // Calls queued before this wake are all served; later ones within the slice.
    const std::uint64_t queuedBefore = m_nQueuedEver;
    const auto sliceEnd = Clock::now() + m_WindowSlice;
    const bool wasServing = m_bServing;
    m_bWakeOnItsWay = false;
    m_bServing = true;
    while (!m_bClosed && !m_Pending.empty())
    {
        if (m_Pending.front()->nNumber >= queuedBefore && Clock::now() >= sliceEnd)
        {
            // The event loop's turn; a new wake brings this thread back for the rest.
            bool woken = m_bWakeOnItsWay;
            try
            {
                woken = woken || WakeLocked();
            }
            catch (...)
            {
            }
            if (woken)
            {
                m_bWakeOnItsWay = true;
                break;
            }
            // Nothing would bring it back: it serves on.
        }
        CPendingCall* const call = m_Pending.front();
        m_Pending.pop_front();
        lock.unlock();
        std::exception_ptr thrown;
        try
        {
            (*call->pWork)();
        }
        catch (...)
        {
            thrown = std::current_exception();
        }
        lock.lock();
        call->thrown = thrown;
        call->state.store(CallState::Done, std::memory_order_release);
        if (m_nSleepingCallers > 0)
            m_Finished.notify_all();
        if (m_Pending.empty() && !m_bClosed)
        {
            // The caller's next line is usually a few microseconds away. What the look sees is
            // only a hint: the queue itself is read under the lock.
            const std::uint64_t queuedSoFar = m_nQueuedEver;
            lock.unlock();
            LookForNextCall(queuedSoFar, sliceEnd);
            lock.lock();
        }
    }
    // Decided under the lock with the queue seen empty (or a wake on its way): no call is
    // left without someone to serve it.
    m_bServing = wasServing;
}

void CWindowCallQueue::Close()
{
    {
        const std::lock_guard lock(m_Lock);
        m_bClosed = true;
        for (const auto& call : m_Pending)
            call->state.store(CallState::Dropped, std::memory_order_release);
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
