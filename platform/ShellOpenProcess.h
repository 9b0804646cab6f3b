#pragma once

// Starting helper programs on POSIX systems, for the shell-open and registered-browser layers.
// Programs get an argument vector and never pass through a shell; each child starts with the
// default signal dispositions and an empty signal mask, whatever its parent's threads block.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::process
{
// Starts arguments[0] (looked up on PATH when it holds no '/') with the rest as its arguments,
// in a session of its own, and returns without waiting for it; a detached thread reaps it when
// it ends, so no zombie stays behind. False when it could not be started.
bool StartDetached(const std::vector<std::string>& arguments);

// Runs a program as above, its input from /dev/null and its errors discarded, and returns what
// it wrote to its output (at most `maxBytes`) when it exited with status 0 within `timeout`.
// A program that overruns the time is killed with everything it started, and gives nothing.
std::optional<std::string> RunAndRead(const std::vector<std::string>& arguments,
                                      std::size_t maxBytes, std::chrono::milliseconds timeout);
} // namespace platform::process
