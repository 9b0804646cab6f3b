#pragma once

#include "search/DeviceList.h"
#include "search/SearchEvents.h"

#include <cstdint>
#include <string>
#include <vector>

// One line for each conflict between listed devices, as the list found them: the shared
// address with both MAC texts, or the shared MAC text with both addresses.
std::vector<std::string> ConflictLines(const std::vector<ListedDevice>& devices);

// What a search that found no device can tell about why.
struct NoDeviceFacts
{
    std::vector<std::uint32_t> hostAddresses; // the computer's, loopback left out
    std::int32_t broadcastMode = 0;
    std::uint32_t customBroadcast = 0;
    std::vector<SearchCycleReport> cycles;
};

// The likeliest reasons, most certain first: no network but loopback; no route to the custom
// address; every request refused, in the system's words; else the hint on a firewall or
// another network.
std::vector<std::string> NoDeviceReasons(const NoDeviceFacts& facts);
