#pragma once

#include "cli/WatchTracker.h"

#include <chrono>
#include <string>

// The lines of `parvex-cli watch`, one per event. Device texts are shown as search shows
// them: exact and escaped in JSON, with control characters as \xNN in the table.

enum class WatchFormat
{
    JsonLines,
    Table
};

// UTC, ISO 8601, milliseconds: "2026-12-17T18:30:05.042Z".
std::string FormatWatchTime(std::chrono::system_clock::time_point time);

// {"time": ..., "event": ..., "device": {as search's JSON, then "conflicts_with": [{"ipaddr",
// "macaddr"}, ...] and "on_local_network"}}, with "changes": {"desc": {"old": ..., "new": ...},
// ...} for a change and "with": {the other device} for a conflict; ends with "\n".
std::string FormatWatchJsonLine(const WatchEvent& event, const std::string& time);

// The table's heading line, and one aligned line per event, each ending with "\n".
std::string WatchTableHeading();
std::string FormatWatchTableLine(const WatchEvent& event, const std::string& time);
