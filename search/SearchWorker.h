#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The program's main loop: cycle after cycle it sends a search request, lists every new
// device and reports on the status line, until the stop flag is read (after each device reply
// and at the end of a cycle), or it runs out of memory, which it says and stops.
// `state` is the CParvexState it was started with; returns 1. When the window closes it
// ends after its current blocking step (a reply wait of at most 2 s, or at once in a pause)
// without reaching the window again.
unsigned SearchThreadProc(void* state);

// Status line 1005 and button 1004.
constexpr const char* SEARCH_TEXT_CUSTOM = "Searching Custom Broadcast for Devices...";
constexpr const char* SEARCH_TEXT_STANDARD = "Searching Network for Devices...";
constexpr const char* SEARCH_TEXT_BOTH = "Searching Network + Custom Broadcast for Devices...";
constexpr const char* SEARCH_TEXT_NO_NETWORK = "PC Acquiring Network Address...Please Wait";
constexpr const char* SEARCH_TEXT_ENDING = "Busy Ending Search...Please Wait";
constexpr const char* SEARCH_TEXT_STOPPED = "Device Search Stopped by User";
constexpr const char* SEARCH_TEXT_OUT_OF_MEMORY = "PC Ran Out of Memory - Device Search Stopped";
constexpr const char* SEARCH_TEXT_FAILED = "Unexpected Error - Device Search Stopped";
constexpr const char* SEARCH_BUTTON_STOP = "Stop Search";
constexpr const char* SEARCH_BUTTON_START = "Start Search";

// The status text of a search cycle in the given broadcast mode.
const char* SearchStringOfMode(std::int32_t mode);

// Status line 1005 when a new device finds the list at its cap of `maxDevices`: shown once in
// each cycle that turns a device away, e.g. "Device list full - 65536 devices listed; further
// devices are not shown".
std::string ListFullText(std::size_t maxDevices);
