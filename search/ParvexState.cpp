#include "search/ParvexState.h"

#include "platform/HostAddresses.h"
#include "search/ControlIds.h"
#include "search/DeviceMarks.h"
#include "search/SearchWorker.h"

#include <utility>

std::shared_ptr<CParvexState> CParvexState::Create(std::shared_ptr<CWindowOperations> window,
                                                   CSubnetRotation::HostAddressSource hostAddresses,
                                                   std::uint16_t discoveryPort,
                                                   std::size_t maxListedDevices)
{
    return std::make_shared<CParvexState>(CreateKey{}, std::move(window), std::move(hostAddresses),
                                          discoveryPort, maxListedDevices);
}

CParvexState::CParvexState(CreateKey, std::shared_ptr<CWindowOperations> window,
                           CSubnetRotation::HostAddressSource hostAddresses,
                           std::uint16_t discoveryPort, std::size_t maxListedDevices)
    : m_DeviceList(maxListedDevices), m_Gate(std::move(window)), m_Plan(std::move(hostAddresses)),
      m_nDiscoveryPort(discoveryPort)
{
}

void CParvexState::SetHostNetworksSource(CSubnetRotation::HostAddressSource source)
{
    m_HostNetworksSource = std::move(source);
}

CHostNetworks CParvexState::ReadHostNetworks() const
{
    return CHostNetworks(m_HostNetworksSource ? m_HostNetworksSource()
                                              : platform::GetHostAddresses());
}

void CParvexState::OnInitDialog()
{
    if (m_bSearchRunning)
        return; // one search worker at a time, and its device count is its own
    m_bStopSearch = false;
    m_Plan.Reset();
    m_nDeviceCount = 0;
    StartSearch();
}

void CParvexState::Close()
{
    // The gate shuts first, so a worker woken by the signal finds the window already gone.
    m_Gate.Close();
    m_Workers.Close();
}

bool CParvexState::GetStopSearch() const
{
    return m_bStopSearch;
}

bool CParvexState::IsSearchRunning() const
{
    return m_bSearchRunning;
}

bool CParvexState::StartSearch()
{
    m_bSearchRunning = true;
    if (m_Workers.Start(SearchThreadProc, shared_from_this()))
        return true;
    m_bSearchRunning = false;
    return false;
}

void CParvexState::OnSearchButtonClicked()
{
    if (!m_bStopSearch)
    {
        m_bStopSearch = true;
        Window().SetDlgItemText(IDC_STATUS, SEARCH_TEXT_ENDING);
        return;
    }
    {
        std::lock_guard lock(m_SearchEndLock);
        // The ending worker has already offered a new start on the button: the click is the
        // user's start, and that worker begins the search as it leaves.
        if (m_bSearchRunning && m_bStartOffered)
        {
            m_bStartPending = true;
            return;
        }
    }
    if (m_bSearchRunning)
    {
        // Stopping: the old worker still finishes its cycle, and must not carry on because
        // this click cleared the request. The status keeps saying so.
        Window().SetDlgItemText(IDC_STATUS, SEARCH_TEXT_ENDING);
        return;
    }
    m_bStopSearch = false;
    if (!StartSearch())
    {
        m_bStopSearch = true; // nothing runs, so the button must still offer a start
        return;
    }
    Window().SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_STOP);
}

void CParvexState::SearchWorkerEnding()
{
    {
        std::lock_guard lock(m_SearchEndLock);
        m_bStartOffered = false;
        if (!m_bStartPending)
        {
            // Only now may a click start the next search: this worker reaches the window no
            // more.
            m_bSearchRunning = false;
            return;
        }
        m_bStartPending = false;
    }
    // A start was clicked while this worker left: the search it asked for begins now, as one
    // that the button had started.
    Window().SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_STOP);
    m_bStopSearch = false;
    if (!m_Workers.Start(SearchThreadProc, shared_from_this()))
    {
        m_bStopSearch = true;
        Window().SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_START);
        m_bSearchRunning = false;
    }
}

void CParvexState::ShowDeviceDetails(std::int32_t index)
{
    CWindowOperations& window = Window();
    Device_Description Temp;
    // A reader copies its entry; an index with no entry (only ever a line that is already
    // gone) blanks the details like -1.
    if (index < 0 || !CopyDevice(index, Temp))
    {
        window.SetDlgItemText(IDC_IP_ADDRESS, "");
        window.SetDlgItemText(IDC_MAC_ADDRESS, "");
        window.SetDlgItemText(IDC_DEVICE_TYPE, "");
        window.SetDlgItemText(IDC_SERIAL_NUMBER, "");
        window.SetDlgItemText(IDC_DETAILS_CAPTION, "");
        window.SetDlgItemText(IDC_SUBNET_MASK, "");
        window.SetDlgItemText(IDC_GATEWAY, "");
        return;
    }
    window.SetDlgItemText(IDC_IP_ADDRESS, FormatAddress(Temp.ipaddr));
    window.SetDlgItemText(IDC_SUBNET_MASK, FormatAddress(Temp.netmask));
    window.SetDlgItemText(IDC_GATEWAY, FormatAddress(Temp.gateway));
    window.SetDlgItemText(IDC_MAC_ADDRESS, Temp.macaddr);
    window.SetDlgItemText(IDC_DEVICE_TYPE, Temp.type);
    window.SetDlgItemText(IDC_SERIAL_NUMBER, Temp.sn);
    const std::string TempStr = DETAILS_CAPTION_PREFIX + Temp.desc;
    window.SetDlgItemText(IDC_DETAILS_CAPTION, TempStr);
}

void CParvexState::OnDeviceSelChange()
{
    const std::int32_t index = Window().GetSelectedDeviceLine();
    ShowDeviceDetails(index);
    // A marked line also says on the status line what its marks mean and what to do.
    ListedDevice listed;
    if (!m_DeviceList.CopyListed(index, listed))
        return;
    const std::string says = DeviceMarksStatus(listed, m_DeviceList.HostNetworks());
    if (!says.empty())
        Window().SetDlgItemText(IDC_STATUS, says);
}

void CParvexState::ClearDeviceList()
{
    // The lines go before their entries, so a reader never finds a line without its entry.
    Window().ResetDeviceLines();
    m_DeviceList.Clear();
    m_nDeviceCount = 0;
    ShowDeviceDetails(-1);
}

bool CParvexState::CopyListedDevice(std::int32_t index, ListedDevice& listed) const
{
    return m_DeviceList.CopyListed(index, listed);
}

bool CParvexState::CopyDevice(std::int32_t index, Device_Description& entry) const
{
    return m_DeviceList.CopyEntry(index, entry);
}

std::vector<Device_Description> CParvexState::DeviceSnapshot() const
{
    return m_DeviceList.Snapshot();
}

bool CParvexState::HasDevices() const
{
    return !m_DeviceList.Empty();
}

std::int32_t CParvexState::DeviceCount() const
{
    return m_nDeviceCount;
}

void ClearDeviceList(CParvexState* state)
{
    if (state)
        state->ClearDeviceList();
}
