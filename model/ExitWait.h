#pragma once

#include <chrono>

class CParvexState;

namespace model
{
// How long a program waits, once its window has gone, for the workers to end by themselves
// before it ends anyway: a worker blocked in its 2 s reply wait must not delay the exit, and
// nothing it does from now on can be seen.
constexpr std::chrono::milliseconds WORKER_GRACE{100};

// After the window has closed: true when every worker ended within WORKER_GRACE.
bool WaitBrieflyForWorkers(CParvexState& state);
// After the window has closed: returns when every worker ended within WORKER_GRACE, and
// otherwise ends the process at once with exit status 0.
void EndAfterWindow(CParvexState& state);
} // namespace model
