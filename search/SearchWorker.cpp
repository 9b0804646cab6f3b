/*
 * Supplies the status texts for a broadcast mode and a full list, and the thread entry that runs a
 * worker on its state.
 */
#include "search/SearchWorker.h"

#include "search/BroadcastTargets.h"
#include "search/ParvexState.h"

const char* SearchStringOfMode(std::int32_t mode)
{
    switch (mode)
    {
    case BROADCAST_CUSTOM:
        return SEARCH_TEXT_CUSTOM;
    case BROADCAST_BOTH:
        return SEARCH_TEXT_BOTH;
    // Any unlisted mode value gets the standard text.
    default:
        return SEARCH_TEXT_STANDARD;
    }
}

std::string ListFullText(std::size_t maxDevices)
{
    return "Device list full - " + std::to_string(maxDevices) +
           " devices listed; further devices are not shown";
}

unsigned SearchThreadProc(void* state)
{
    if (auto* parvexState = static_cast<CParvexState*>(state))
        parvexState->RunSearchWorker();
    return 1;
}
