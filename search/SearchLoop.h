#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/AnswerTracker.h"
#include "search/CloseSignal.h"
#include "search/DeviceList.h"
#include "search/HostNetworks.h"
#include "search/SearchEvents.h"

#include <cstdint>
#include <functional>

// What one search needs, as plain values and functions; no window.
struct SearchLoopParameters
{
    std::uint16_t port = DISCOVERY_PORT;
    // The broadcast mode, read as each cycle begins.
    std::function<std::int32_t()> mode;
    // The destination of an attempt (0 for the first cycle, counting every cycle).
    std::function<std::uint32_t(std::int32_t attempt)> destination;
    // Read as each cycle ends, with that cycle's report: true ends the search.
    std::function<bool(const SearchCycleReport& report)> stop;
    // Read after each device reply while a cycle collects them: true ends that cycle there,
    // and the search with it, so that a stream of replies cannot hold a stop off. Null: only
    // `stop` ends the search.
    std::function<bool()> stopRequested;
    // This computer's networks, read when the search meets its first reply. Null: not read,
    // every device counts as on them.
    std::function<CHostNetworks()> hostNetworks;
    // Raised: the loop ends after its current blocking step and reports nothing more.
    // Null: nothing closes it.
    const CCloseSignal* closing = nullptr;
    // Told of every request and of every listed device's reply; emptied as the list is.
    // Null: nobody follows who answers.
    CAnswerTracker* answers = nullptr;
};

enum class SearchLoopEnd
{
    Stopped,     // the stop predicate or the stop request said so
    Closed,      // the close signal was raised
    OutOfMemory, // an allocation failed; the list is as the last whole change left it
    Failed       // another exception ended it
};

// The search: empties `list`, then cycle after cycle sends one search request, merges every
// reply into `list` and reports what happens to `events`, until the stop predicate, the stop
// request or the close signal ends it. A cycle ends 2 s after its last device reply (or its
// request), whatever else arrives. A failed send or receive pauses SEARCH_RETRY_PAUSE_MS.
// An exception from the loop or from `events` ends the search and is told by the result,
// never thrown on.
SearchLoopEnd RunSearchLoop(const SearchLoopParameters& parameters, CDeviceList& list,
                            CSearchEvents& events);

constexpr int SEARCH_RETRY_PAUSE_MS = 5000;
