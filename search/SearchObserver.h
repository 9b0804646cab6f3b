#pragma once

#include <cstdint>
#include <string>

// How a search cycle ended.
enum class SearchCycleEnd
{
    Quiet,        // a reply wait passed without a reply
    SendFailed,   // the request did not go out; the worker paused
    ReceiveFailed // waiting for or reading a reply failed; the worker paused
};

// The facts of one search cycle, as values, for a caller that is not the window.
struct SearchCycleReport
{
    std::int32_t cycle = 0;        // 1 for the first cycle of this search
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

// Optional reader of a search worker's progress; called on the worker's thread, before the
// worker goes on. The window sets none: it reads the status line.
class CSearchObserver
{
public:
    virtual ~CSearchObserver() = default;

    // The cycle's request went out, or could not be sent; `report.end` is not known yet.
    virtual void OnCycleSent(const SearchCycleReport& report) { (void)report; }
    // A new device was listed.
    virtual void OnDeviceListed(std::int32_t devicesListed) { (void)devicesListed; }
    // The cycle is over. False ends the search after it, as a stop request would.
    virtual bool OnCycleEnded(const SearchCycleReport& report)
    {
        (void)report;
        return true;
    }
};
