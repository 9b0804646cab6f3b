// The window's search worker: the search loop on the window's device list, shown on its
// controls through the window operations.

#include "search/ControlIds.h"
#include "search/DeviceMarks.h"
#include "search/ParvexState.h"
#include "search/SearchLoop.h"
#include "search/SearchWorker.h"

class CParvexState::CWindowSearchEvents final : public CSearchEvents
{
public:
    explicit CWindowSearchEvents(CParvexState& state) : m_State(state), m_Window(state.Window()) {}

    void OnCycleBegan(const SearchCycleReport& report) override
    {
        m_SearchString = SearchStringOfMode(report.mode);
        m_Window.SetDlgItemText(IDC_STATUS, m_SearchString);
    }

    void OnRequestSent(const SearchCycleReport& report) override
    {
        if (report.sent)
            m_Window.SetDlgItemText(IDC_STATUS, m_SearchString);
    }

    void OnNetworkPause() override { m_Window.SetDlgItemText(IDC_STATUS, SEARCH_TEXT_NO_NETWORK); }

    void OnDeviceListed(const Device_Description&, std::int32_t index) override
    {
        m_State.ShowListedDevice(index);
    }

    void OnListFull(std::size_t maxDevices) override
    {
        // Also while a stop is pending: the status line is last-write-wins, and the user should
        // learn that the list is incomplete whichever cycle meets the cap.
        m_Window.SetDlgItemText(IDC_STATUS, ListFullText(maxDevices));
    }

    void OnListEmptied() override { m_State.ClearDeviceList(); }

    void OnListRewriting() override { m_Selected = m_State.DropLinesBeforeRewrite(); }

    void OnListRewritten() override { m_State.DrawRewrittenLines(m_Selected); }

private:
    CParvexState& m_State;
    CWindowOperations& m_Window;
    std::optional<Device_Description> m_Selected; // from a rewrite's start to its end
    const char* m_SearchString = SEARCH_TEXT_STANDARD;
};

void CParvexState::ShowListedDevice(std::int32_t index)
{
    // The entry went in before this, so every line always has its entry; its marks come with it.
    ListedDevice listed;
    m_DeviceList.CopyListed(index, listed);
    const std::string Output = DeviceLine(listed);
    Window().AddDeviceLine(Output);
    if (m_nDeviceCount == 0)
    {
        Window().SelectDeviceLine(0);
        ShowDeviceDetails(0);
    }
    ++m_nDeviceCount;
}

std::optional<Device_Description> CParvexState::DropLinesBeforeRewrite()
{
    Device_Description selected;
    const bool found = m_DeviceList.CopyEntry(Window().GetSelectedDeviceLine(), selected);
    Window().ResetDeviceLines();
    m_nDeviceCount = 0;
    return found ? std::optional(selected) : std::nullopt;
}

void CParvexState::DrawRewrittenLines(const std::optional<Device_Description>& selected)
{
    for (const ListedDevice& listed : m_DeviceList.SnapshotListed())
    {
        Window().AddDeviceLine(DeviceLine(listed));
        ++m_nDeviceCount;
    }
    if (m_nDeviceCount == 0)
        return;
    const std::int32_t kept =
        selected ? m_DeviceList.IndexOf(selected->ipaddr, selected->macaddr) : -1;
    Window().SelectDeviceLine(kept >= 0 ? kept : 0);
    if (kept < 0)
        ShowDeviceDetails(0);
}

ListChange CParvexState::ListDevice(const Device_Description& device)
{
    std::optional<Device_Description> selected;
    const ListChange change =
        m_DeviceList.MergeReply(device, [&] { selected = DropLinesBeforeRewrite(); });
    if (change == ListChange::Appended)
        ShowListedDevice(static_cast<std::int32_t>(m_DeviceList.Size()) - 1);
    else if (RewritesListedLines(change))
        DrawRewrittenLines(selected);
    return change;
}

void CParvexState::RunSearchWorker()
{
    SearchLoopParameters parameters;
    parameters.port = m_nDiscoveryPort;
    parameters.mode = [this] { return GetBroadcastMode(); };
    parameters.destination = [this](std::int32_t attempt)
    { return GetSearchAddress(attempt, this); };
    parameters.stop = [this](const SearchCycleReport&) { return GetStopSearch(); };
    parameters.hostNetworks = [this] { return ReadHostNetworks(); };
    parameters.closing = &m_Workers.Closing();
    CWindowSearchEvents events(*this);
    if (RunSearchLoop(parameters, m_DeviceList, events) == SearchLoopEnd::Stopped)
    {
        // The button offers a start from the moment its label is written.
        {
            std::lock_guard lock(m_SearchEndLock);
            m_bStartOffered = true;
        }
        Window().SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_START);
        Window().SetDlgItemText(IDC_STATUS, SEARCH_TEXT_STOPPED);
    }
    SearchWorkerEnding();
}
