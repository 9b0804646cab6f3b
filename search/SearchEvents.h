#pragma once

#include "discovery/DeviceDescription.h"
#include "search/AnswerTracker.h"

#include <cstddef>
#include <cstdint>
#include <string>

// How a search cycle ended.
enum class SearchCycleEnd
{
    Quiet,         // a reply wait passed without a reply
    SendFailed,    // the request did not go out; the loop paused
    ReceiveFailed, // waiting for or reading a reply failed; the loop paused
    Stopped        // a stop request came while replies still came; the search ends with it
};

// The facts of one search cycle, as values.
struct SearchCycleReport
{
    std::int32_t cycle = 0;        // 1 for the first cycle of this search
    std::int32_t mode = 0;         // the broadcast mode read as the cycle began
    std::uint32_t destination = 0; // where its request went (host order)
    bool sent = false;             // the request went out
    std::string sendError;         // when it did not: why, in the system's words
    SearchCycleEnd end = SearchCycleEnd::Quiet;
    bool listFull = false; // a new device found the list at its cap
    // Replies that disagreed with a listed device in a way not met before in this search
    // (one address, two MAC texts; one MAC text, two addresses): both are listed, marked.
    std::int32_t newConflicts = 0;
    std::int32_t devicesListed = 0; // when the cycle ended
};

// What a search loop reports, in the order it happens, on the loop's thread; the loop goes on
// when a call returns. The window maps these to its controls, the command line to its lines.
class CSearchEvents
{
public:
    virtual ~CSearchEvents() = default;

    // `report` holds the cycle's number and mode; nothing is sent yet.
    virtual void OnCycleBegan(const SearchCycleReport& report) { (void)report; }
    // The request went out, or could not be sent (`report.sent`).
    virtual void OnRequestSent(const SearchCycleReport& report) { (void)report; }
    // A send or a receive failed; the loop pauses next.
    virtual void OnNetworkPause() {}
    // `device` is now entry `index` of the list.
    virtual void OnDeviceListed(const Device_Description& device, std::int32_t index)
    {
        (void)device;
        (void)index;
    }
    // Entry `index`, already listed, took the new values of `device` in place; no other entry
    // changed.
    virtual void OnDeviceChanged(const Device_Description& device, std::int32_t index)
    {
        (void)device;
        (void)index;
    }
    // A new device found the list at its cap of `maxDevices`; once a cycle at most.
    virtual void OnListFull(std::size_t maxDevices) { (void)maxDevices; }
    // The list is emptied, as a search starts. Called before the entries go, so a mirror of
    // the list drops its lines first and never shows a line without its entry.
    virtual void OnListEmptied() {}
    // Entries already shown are about to change (a conflict: the list is rebuilt, or a
    // listed device's partner joins it and both are marked): a mirror drops its lines now.
    virtual void OnListRewriting() {}
    // The change is made: a mirror draws every line afresh from the list.
    virtual void OnListRewritten() {}
    // A listed device went silent, or answers again (after its silence or its reset).
    virtual void OnAnswerChanged(const AnswerChange& change) { (void)change; }
    virtual void OnCycleEnded(const SearchCycleReport& report) { (void)report; }
};
