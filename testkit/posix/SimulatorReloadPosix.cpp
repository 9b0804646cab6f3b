/*
 * Asks the simulator for a reload by sending SIGHUP to its process; false when the signal cannot
 * be sent.
 */
#include "testkit/Simulator.h"

#include <signal.h>

bool RequestSimulatorReload(long processId)
{
    return ::kill(static_cast<pid_t>(processId), SIGHUP) == 0;
}
