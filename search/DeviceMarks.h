#pragma once

#include "search/DeviceList.h"
#include "search/HostNetworks.h"

#include <string>

// What a listed device's line says besides its type and description, each mark after two
// blanks: "TSQ:  New unit A  (same address as 02:00:00:00:00:02)".
constexpr const char* NOT_ON_LOCAL_NETWORK_MARK = "(not on this computer's networks)";
// A mark names this many partners at most, then how many more there are.
constexpr std::size_t MAX_PARTNERS_NAMED = 3;

// The line of a listed device in list box 1000, with its marks.
std::string DeviceLine(const ListedDevice& listed);

// The device's conflicts in words, every partner named: "same address as 02:00:00:00:00:02;
// same MAC as 10.77.0.51"; empty when it has none.
std::string ConflictWords(const ListedDevice& listed);

// What the status line says when a marked line is selected: who conflicts, or which networks
// the device and the computer are on, and what to do. Empty for a line without marks.
std::string DeviceMarksStatus(const ListedDevice& listed, const CHostNetworks& networks);
