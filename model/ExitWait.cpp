/*
 * Gives the workers a short grace period, then ends the process if any still runs.
 */
#include "model/ExitWait.h"

#include "search/ParvexState.h"

#include <cstdio>
#include <cstdlib>

namespace model
{
bool WaitBrieflyForWorkers(CParvexState& state)
{
    return state.Workers().WaitForAll(WORKER_GRACE);
}

void EndAfterWindow(CParvexState& state)
{
    if (WaitBrieflyForWorkers(state))
        return;
    // std::_Exit runs no destructors and need not flush streams.
    std::fflush(nullptr);
    std::_Exit(0);
}
} // namespace model
