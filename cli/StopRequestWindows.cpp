#include "cli/StopRequest.h"

#include <windows.h>

namespace
{
// Set on the system's own thread by the console control handler.
HANDLE g_hStopEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD control)
{
    switch (control)
    {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        ::SetEvent(g_hStopEvent);
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The system ends the process when this returns: time for the summary line first.
        ::SetEvent(g_hStopEvent);
        ::Sleep(1000);
        return TRUE;
    default:
        return FALSE;
    }
}
} // namespace

bool TakeStopRequests()
{
    // Writes to a pipe whose reader has gone fail as they are; Windows has no SIGPIPE.
    g_hStopEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    return g_hStopEvent && ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool WaitForStopRequest(std::chrono::milliseconds timeout)
{
    return g_hStopEvent && ::WaitForSingleObject(
                               g_hStopEvent, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}
