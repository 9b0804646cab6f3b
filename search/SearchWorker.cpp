#include "search/SearchWorker.h"

#include "discovery/DiscoverySocket.h"
#include "search/BroadcastTargets.h"
#include "search/BusyWait.h"
#include "search/ControlIds.h"
#include "search/DeviceMarks.h"
#include "search/ParvexState.h"

const char* SearchStringOfMode(std::int32_t mode)
{
    switch (mode)
    {
    case BROADCAST_CUSTOM:
        return SEARCH_TEXT_CUSTOM;
    case BROADCAST_BOTH:
        return SEARCH_TEXT_BOTH;
    default:
        return SEARCH_TEXT_STANDARD;
    }
}

std::string ListFullText(std::size_t maxDevices)
{
    return "Device list full - " + std::to_string(maxDevices) +
           " devices listed; further devices are not shown";
}

namespace
{
enum class CycleEnd
{
    Done,   // the cycle is over; read the stop flag
    Closing // the window is gone; end without reaching it
};

// The no-network text and its pause; true when the window closed meanwhile.
bool PauseForNetwork(CWindowOperations& window, const CCloseSignal& closing)
{
    window.SetDlgItemText(IDC_STATUS, SEARCH_TEXT_NO_NETWORK);
    BusyWait(SEARCH_RETRY_PAUSE_MS, closing);
    return closing.IsRaised();
}

// Every line drawn afresh, for a merge that changes lines already shown. The lines go before
// their entries change, so no reader finds a line without its entry; the selection stays on
// its device, or goes to the first line when that device has gone.
std::int32_t MergeAndRedraw(CParvexState& state, const Device_Description& reply)
{
    CWindowOperations& window = state.Window();
    Device_Description selected;
    const bool hadSelection =
        state.m_DeviceList.CopyEntry(window.GetSelectedDeviceLine(), selected);
    window.ResetDeviceLines();
    state.m_nDeviceCount = 0;
    const std::int32_t result = state.m_DeviceList.MergeReply(reply);
    for (const ListedDevice& listed : state.m_DeviceList.SnapshotListed())
    {
        window.AddDeviceLine(DeviceLine(listed));
        ++state.m_nDeviceCount;
    }
    if (state.m_nDeviceCount == 0)
        return result;
    const std::int32_t kept =
        hadSelection ? state.m_DeviceList.IndexOf(selected.ipaddr, selected.macaddr) : -1;
    window.SelectDeviceLine(kept >= 0 ? kept : 0);
    if (kept < 0)
        state.ShowDeviceDetails(0);
    return result;
}

// Merges one reply into the list and shows what changed.
void MergeReply(CParvexState& state, const Device_Description& reply, SearchCycleReport& report,
                bool& fullShown, CSearchObserver* observer)
{
    CWindowOperations& window = state.Window();
    // The computer's networks, read once a search, when they are first needed.
    if (!state.m_DeviceList.HostNetworks().IsRead())
        state.m_DeviceList.SetHostNetworks(state.ReadHostNetworks());
    const std::int32_t planned = state.m_DeviceList.PlanReply(reply);
    switch (planned)
    {
    case ADD_APPENDED:
    {
        // The entry goes in before its line, so every line always has its entry.
        state.m_DeviceList.MergeReply(reply);
        ListedDevice listed;
        state.m_DeviceList.CopyListed(state.m_nDeviceCount, listed);
        const std::string Output = DeviceLine(listed);
        window.AddDeviceLine(Output);
        if (state.m_nDeviceCount == 0)
        {
            window.SelectDeviceLine(0);
            state.ShowDeviceDetails(0);
        }
        ++state.m_nDeviceCount;
        break;
    }
    case ADD_APPENDED_MARKED:
    case ADD_REBUILT:
        MergeAndRedraw(state, reply);
        if (planned == ADD_REBUILT)
            ++report.newConflicts;
        break;
    case ADD_LIST_FULL:
        // Once a cycle, as a flood turns away thousands of devices a second. Also while a
        // stop is pending: the status line is last-write-wins, and the user should learn
        // that the list is incomplete whichever cycle meets the cap.
        if (!fullShown)
            window.SetDlgItemText(IDC_STATUS, ListFullText(state.m_DeviceList.MaxEntries()));
        fullShown = true;
        report.listFull = true;
        return;
    default: // already listed: nothing changes, whatever else it now says
        state.m_DeviceList.MergeReply(reply);
        return;
    }
    if (observer)
        observer->OnDeviceListed(state.m_nDeviceCount);
}

// One cycle's replies, until a wait passes without one or the channel fails.
CycleEnd CollectReplies(CParvexState& state, CDiscoverySocket& channel,
                        Device_Description& CurrentDevice, SearchCycleReport& report,
                        CSearchObserver* observer)
{
    CWindowOperations& window = state.Window();
    const CCloseSignal& closing = state.Workers().Closing();
    bool fullShown = false;
    for (;;)
    {
        const int received = channel.Receive(CurrentDevice);
        if (closing.IsRaised())
            return CycleEnd::Closing;
        if (received == 0)
            return CycleEnd::Done;
        if (received < 0)
        {
            report.end = SearchCycleEnd::ReceiveFailed;
            return PauseForNetwork(window, closing) ? CycleEnd::Closing : CycleEnd::Done;
        }
        MergeReply(state, CurrentDevice, report, fullShown, observer);
    }
}
} // namespace

unsigned SearchThreadProc(void* param)
{
    auto* state = static_cast<CParvexState*>(param);
    if (!state)
        return 1;
    CWindowOperations& window = state->Window();
    const CCloseSignal& closing = state->Workers().Closing();
    bool closed = false;
    {
        CDiscoverySocket channel(state->DiscoveryPort());
        Device_Description CurrentDevice;
        const std::shared_ptr<CSearchObserver> observer = state->SearchObserver();
        ClearDeviceList(state);
        std::int32_t attempt = 0;
        for (;;)
        {
            if (closing.IsRaised())
            {
                closed = true;
                break;
            }
            const char* SearchString = SearchStringOfMode(state->GetBroadcastMode());
            window.SetDlgItemText(IDC_STATUS, SearchString);
            const std::uint32_t address = GetSearchAddress(attempt, state);
            ++attempt; // every cycle counts, sent or not, so the destinations keep rotating
            SearchCycleReport report;
            report.cycle = attempt;
            report.destination = address;
            state->m_DeviceList.BeginCycle();
            report.sent = channel.SendSearch(address);
            if (!report.sent)
                report.sendError = channel.LastSendError();
            if (observer)
                observer->OnCycleSent(report);
            if (report.sent)
            {
                window.SetDlgItemText(IDC_STATUS, SearchString);
                closed = CollectReplies(*state, channel, CurrentDevice, report, observer.get()) ==
                         CycleEnd::Closing;
            }
            else
            {
                report.end = SearchCycleEnd::SendFailed;
                closed = PauseForNetwork(window, closing);
            }
            if (closed)
                break;
            report.devicesListed = state->m_nDeviceCount;
            if (observer && !observer->OnCycleEnded(report))
                state->m_bStopSearch = true; // ended as a stop request would end it
            if (state->GetStopSearch())
                break;
        }
        if (!closed)
        {
            window.SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_START);
            window.SetDlgItemText(IDC_STATUS, SEARCH_TEXT_STOPPED);
        }
    }
    state->SearchWorkerEnding();
    return 1;
}
