#pragma once

#include "cli/CliCommands.h"
#include "cli/WatchFormats.h"

#include <optional>

struct WatchSettings
{
    int nIntervalSeconds = 10; // from one round's start to the next; at least the reply wait
    int nMissedRounds = 3;     // rounds without a reply before a device counts as vanished
    WatchFormat format = WatchFormat::JsonLines;
    std::optional<int> durationSeconds; // none: until a stop request
};

constexpr int MIN_WATCH_INTERVAL_SECONDS = 2;

// Rounds of searches, one request to each destination of the mode per round, and a line on
// standard output for each device that appears, changes, vanishes, returns or conflicts.
// Ends on a stop request (Ctrl+C, SIGTERM) within a second with a summary on standard error,
// after --duration, or quietly when the reader of standard output has gone; the exit status is
// then 0, and the process ends in here. Returns only what cannot start.
int RunWatch(const CliSettings& settings, const WatchSettings& watch);
