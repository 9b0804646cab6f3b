#include "search/CloseSignal.h"

#include <chrono>

void CCloseSignal::Raise()
{
    {
        std::lock_guard lock(m_Lock);
        m_bRaised = true;
    }
    m_Raised.notify_all();
}

bool CCloseSignal::IsRaised() const
{
    std::lock_guard lock(m_Lock);
    return m_bRaised;
}

bool CCloseSignal::WaitFor(int ms) const
{
    // A fixed deadline on the monotonic clock: spurious wake-ups and changes of the wall clock
    // neither shorten nor stretch the pause.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock lock(m_Lock);
    return !m_Raised.wait_until(lock, deadline, [this] { return m_bRaised; });
}
