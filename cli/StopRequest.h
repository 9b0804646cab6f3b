#pragma once

#include <chrono>

// Ctrl+C and SIGTERM (Ctrl+C, Ctrl+Break and the console's closing on Windows) as a request to
// end that a long-running command waits for, instead of being ended by them.

// Call on the main thread before any other thread starts, so that every thread inherits it.
// Also lets a write to a reader that has gone fail with EPIPE instead of ending the process.
bool TakeStopRequests();

// Waits up to `timeout` for a stop request; true when one has come.
bool WaitForStopRequest(std::chrono::milliseconds timeout);
