#pragma once

#include "search/DeviceList.h"

#include <cstdint>
#include <functional>

// What one reply changed in the device list.
enum class ListChange
{
    None,      // a device already listed: nothing changes
    Appended,  // a new device is now the last entry; no other line changes
    Rewritten, // a conflict: entries already listed changed (rebuilt, or newly marked)
    Full       // a new device was turned away at the list's cap
};

struct ReplyMerge
{
    ListChange change = ListChange::None;
    std::int32_t index = -1;  // of the appended entry
    bool newConflict = false; // a conflict met for the first time in this search
};

// The one step that takes a search reply into the list; the search loop acts on its answer.
// `beforeRewrite` runs before a change that rewrites listed entries, while the list still
// holds them, so that a mirror can drop its lines first.
ReplyMerge MergeReply(CDeviceList& list, const Device_Description& reply,
                      const std::function<void()>& beforeRewrite = {});
