/*
 * Asks the simulator with this process id for a reload by setting its named event.
 */
#include "testkit/Simulator.h"

#include <windows.h>

#include <string>

bool RequestSimulatorReload(long processId)
{
    // The simulator's own name for it (tools/sim: ReloadEventName).
    const std::string name = "parvex-sim-reload-" + std::to_string(processId);
    // Opening creates nothing: without an event of that name, such as parvex-sim-reload-4242, the
    // request fails.
    const HANDLE event = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str());
    if (!event)
        return false;
    const bool set = ::SetEvent(event) != 0;
    ::CloseHandle(event);
    return set;
}
