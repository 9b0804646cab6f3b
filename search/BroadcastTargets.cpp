#include "search/BroadcastTargets.h"

#include "search/ParvexState.h"

std::uint32_t GetSearchAddress(std::int32_t attempt, CParvexState* window)
{
    if (!window)
        return ALL_ONES_BROADCAST;
    // The mode first, then the address: the settings dialog writes them the other way round,
    // so a new mode always comes with its address.
    switch (window->GetBroadcastMode())
    {
    case BROADCAST_CUSTOM:
        return window->GetCustomBroadcast();
    case BROADCAST_BOTH:
        if (attempt % 3 == 0)
            return window->PopSubnetBroadcast();
        if (attempt % 2 == 0)
            return ALL_ONES_BROADCAST;
        return window->GetCustomBroadcast();
    default:
        if (attempt % 3 == 0)
            return ALL_ONES_BROADCAST;
        return window->PopSubnetBroadcast();
    }
}
