#pragma once

#include "search/DeviceList.h"

#include <cstdint>

// What one reply changed in the device list.
enum class ListChange
{
    None,     // a device already listed: nothing changes
    Appended, // a new device is now the last entry
    Conflict, // the reply disagrees with a listed device: the list must be emptied
    Full      // a new device was turned away at the list's cap
};

struct ReplyMerge
{
    ListChange change = ListChange::None;
    std::int32_t index = -1; // of the appended entry
};

// The one step that takes a search reply into the list; the search loop acts on its answer.
ReplyMerge MergeReply(CDeviceList& list, const Device_Description& reply);
