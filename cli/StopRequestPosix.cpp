/*
 * Blocks the stop signals and later collects them as pending ones, without a handler. Both
 * functions take their set from StopSignals, so what is blocked is exactly what is waited for.
 */
#include "cli/StopRequest.h"

#include <signal.h>

#include <cerrno>
#include <ctime>

namespace
{
sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}
} // namespace

bool TakeStopRequests()
{
    ::signal(SIGPIPE, SIG_IGN);
    const sigset_t signals = StopSignals();
    // Blocked, they wait for sigtimedwait below rather than ending the process.
    return ::pthread_sigmask(SIG_BLOCK, &signals, nullptr) == 0;
}

bool WaitForStopRequest(std::chrono::milliseconds timeout)
{
    const sigset_t signals = StopSignals();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
    timespec wait{};
    // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
    wait.tv_sec = static_cast<time_t>(seconds.count());
    wait.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(timeout - seconds).count());
    int received;
    do
        received = ::sigtimedwait(&signals, nullptr, &wait);
    while (received < 0 && errno == EINTR);
    // A timeout gives -1 with EAGAIN, which leaves the loop and means no request.
    return received > 0;
}
