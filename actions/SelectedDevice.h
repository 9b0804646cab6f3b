#pragma once

#include "search/DeviceList.h"

#include <optional>

class CParvexState;

// Said instead of acting when the device the user chose has left the list since.
inline constexpr const char* SELECTED_DEVICE_GONE =
    "The selected device is no longer in the list: select it again";

// The device on the selected line of list box 1000, by its address and MAC text; nothing when
// no line with an entry is selected. The window's thread only: there a line and its entry
// always stand at the same index, because the search drops the lines and waits for the window
// to have done so before it rewrites their entries.
std::optional<DeviceIdentity> TakeSelectedDevice(CParvexState* state);

// Where this device stands in `list`, or -1.
std::int32_t IndexOfDevice(const std::vector<Device_Description>& list,
                           const DeviceIdentity& device);
