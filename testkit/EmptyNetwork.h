#pragma once

#include <functional>
#include <string>

// Runs `work` on a thread of its own that has first moved into a new, empty network namespace
// (loopback down, no interfaces, no routes), so every send it makes is refused by the system,
// as on a computer that has no network yet. Threads it starts stay in that namespace.
// Returns an empty string, or why the namespace could not be made.
// Where no such namespace can be made (Windows), the answer is NO_EMPTY_NETWORK_HERE.
std::string RunInEmptyNetwork(const std::function<void()>& work);

inline const std::string NO_EMPTY_NETWORK_HERE = "no empty network namespace on this platform";
