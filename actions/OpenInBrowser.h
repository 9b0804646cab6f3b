#pragma once

#include "actions/BrowserServices.h"
#include "discovery/DeviceDescription.h"

#include <cstdint>
#include <vector>

class CParvexState;

constexpr std::int32_t OPEN_HANDED_ON = 0;
constexpr std::int32_t OPEN_NO_SELECTION = 1;
constexpr std::int32_t OPEN_ERROR = 2;

// "http://" and 15 characters of address at most, and a zero byte.
constexpr int URL_BUFFER_SIZE = 32;

// Opens the web page of entry `selection` of `list`, a copy of the device list taken at the
// double-click: in a new window of the registered browser when `newWindow` is non-zero,
// otherwise through the shell, maximised. OPEN_HANDED_ON once the address has been handed on,
// whatever became of it; OPEN_NO_SELECTION when `selection` names no entry (negative, or past
// the end of a list that was emptied meanwhile); OPEN_ERROR when there was no memory for it.
std::int32_t OpenDeviceInBrowser(std::vector<Device_Description> list, std::int32_t selection,
                                 std::int32_t newWindow,
                                 const BrowserServices& services = DesktopBrowserServices());

namespace actions
{
// The double-click handler with the desktop services given.
void OnDblclkDeviceList(CParvexState* state, const BrowserServices& services);
} // namespace actions
