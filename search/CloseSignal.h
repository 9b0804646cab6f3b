#pragma once

#include <condition_variable>
#include <mutex>

// Raised once when the main window goes; workers learn from it that they must not reach
// the window any more, and every pause ends early.
class CCloseSignal
{
public:
    void Raise();
    bool IsRaised() const;
    // Sleeps until `ms` milliseconds of the monotonic clock have passed or the signal is
    // raised; false when it was raised.
    bool WaitFor(int ms) const;

private:
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Raised;
    bool m_bRaised = false;
};
