#include "search/ParvexState.h"

#include "platform/HostAddresses.h"
#include "search/ControlIds.h"
#include "search/SearchWorker.h"

#include <cstring>
#include <system_error>
#include <thread>

namespace
{
constexpr std::uint32_t LINK_LOCAL_NETWORK = 0xA9FE0000u;     // 169.254.0.0/16
constexpr std::uint32_t LINK_LOCAL_BROADCAST = 0xA9FEFFFFu;   // 169.254.255.255
constexpr std::uint32_t ZERO_NETWORK_BROADCAST = 0x000000FFu; // what 0.0.0.x would give

// The broadcast address that stands for one of the computer's addresses: every network
// counts as a /24, except link-local, which is a /16.
std::uint32_t SubnetBroadcastOf(std::uint32_t address)
{
    const std::uint32_t network = address & 0xFFFFFF00u;
    if ((network & 0xFFFF0000u) == LINK_LOCAL_NETWORK)
        return LINK_LOCAL_BROADCAST;
    return network + 255u;
}
} // namespace

std::shared_ptr<CParvexState> CParvexState::Create(std::shared_ptr<CWindowOperations> window,
                                                   HostAddressSource hostAddresses,
                                                   std::uint16_t discoveryPort,
                                                   std::size_t maxListedDevices)
{
    return std::make_shared<CParvexState>(CreateKey{}, std::move(window), std::move(hostAddresses),
                                          discoveryPort, maxListedDevices);
}

CParvexState::CParvexState(CreateKey, std::shared_ptr<CWindowOperations> window,
                           HostAddressSource hostAddresses, std::uint16_t discoveryPort,
                           std::size_t maxListedDevices)
    : m_DeviceList(maxListedDevices), m_Gate(std::move(window)),
      m_HostAddresses(hostAddresses ? std::move(hostAddresses)
                                    : HostAddressSource(platform::GetHostAddresses)),
      m_nDiscoveryPort(discoveryPort)
{
}

void CParvexState::OnInitDialog()
{
    if (m_bSearchRunning)
        return; // one search worker at a time, and its device count is its own
    m_bStopSearch = false;
    m_dwCustomBroadcast = ALL_ONES_BROADCAST; // the address before the mode, as everywhere
    m_nBroadcastMode = BROADCAST_STANDARD;
    {
        std::lock_guard lock(m_SubnetLock);
        m_nSubnetCount = 0;
    }
    m_nDeviceCount = 0;
    StartSearch();
}

void CParvexState::Close()
{
    // The gate shuts first, so a worker woken by the signal finds the window already gone.
    m_Gate.Close();
    m_Closing.Raise();
}

bool CParvexState::StartWorker(WorkerProc proc)
{
    if (!proc || m_Closing.IsRaised())
        return false;
    std::shared_ptr<CParvexState> self = shared_from_this();
    {
        std::lock_guard lock(m_WorkerLock);
        ++m_nLiveWorkers;
    }
    try
    {
        std::thread(
            [self, proc]
            {
                proc(self.get());
                self->WorkerEnded();
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        WorkerEnded();
        return false;
    }
    return true;
}

void CParvexState::WorkerEnded()
{
    std::lock_guard lock(m_WorkerLock);
    if (--m_nLiveWorkers == 0)
        m_WorkersGone.notify_all();
}

bool CParvexState::WaitForWorkers(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_WorkerLock);
    return m_WorkersGone.wait_for(lock, timeout, [this] { return m_nLiveWorkers == 0; });
}

std::uint32_t CParvexState::GetCustomBroadcast() const
{
    return m_dwCustomBroadcast;
}

void CParvexState::SetCustomBroadcast(std::uint32_t address)
{
    m_dwCustomBroadcast = address;
}

std::int32_t CParvexState::GetBroadcastMode() const
{
    return m_nBroadcastMode;
}

void CParvexState::SetBroadcastMode(std::int32_t mode)
{
    // Every reader relies on the mode being one of these three.
    if (mode == BROADCAST_CUSTOM || mode == BROADCAST_STANDARD || mode == BROADCAST_BOTH)
        m_nBroadcastMode = mode;
}

std::uint32_t CParvexState::PopSubnetBroadcast()
{
    std::lock_guard lock(m_SubnetLock);
    std::uint32_t result = ALL_ONES_BROADCAST;
    if (m_nSubnetCount >= 1)
        result = m_dwSubnetBroadcasts[static_cast<std::size_t>(m_nSubnetCount - 1)];
    else if (RefillSubnetBroadcastsLocked())
        result = m_dwSubnetBroadcasts[static_cast<std::size_t>(m_nSubnetCount - 1)];
    // Also after a refill that found nothing: -1 makes the next take try again.
    --m_nSubnetCount;
    return result;
}

bool CParvexState::RefillSubnetBroadcasts()
{
    std::lock_guard lock(m_SubnetLock);
    return RefillSubnetBroadcastsLocked();
}

bool CParvexState::RefillSubnetBroadcastsLocked()
{
    m_nSubnetCount = 0;
    for (const std::uint32_t address : m_HostAddresses())
    {
        const std::uint32_t entry = SubnetBroadcastOf(address);
        m_dwSubnetBroadcasts[static_cast<std::size_t>(m_nSubnetCount)] = entry;
        if (entry != ZERO_NETWORK_BROADCAST) // an address 0.0.0.x is no network of ours
            ++m_nSubnetCount;
        if (m_nSubnetCount == MAX_SUBNET_BROADCASTS)
            return true;
    }
    return m_nSubnetCount > 0;
}

std::int32_t CParvexState::GetSubnetCount() const
{
    std::lock_guard lock(m_SubnetLock);
    return m_nSubnetCount;
}

bool CParvexState::GetStopSearch() const
{
    return m_bStopSearch;
}

bool CParvexState::IsSearchRunning() const
{
    return m_bSearchRunning;
}

void CParvexState::SetSearchObserver(std::shared_ptr<CSearchObserver> observer)
{
    std::lock_guard lock(m_ObserverLock);
    m_pSearchObserver = std::move(observer);
}

std::shared_ptr<CSearchObserver> CParvexState::SearchObserver() const
{
    std::lock_guard lock(m_ObserverLock);
    return m_pSearchObserver;
}

bool CParvexState::StartSearch()
{
    m_bSearchRunning = true;
    if (StartWorker(SearchThreadProc))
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
        if (m_bSearchRunning)
        {
            // The ending worker has already offered a new start on the button: the click is
            // the user's start, and that worker begins the search as it leaves.
            if (ButtonOffersStart())
            {
                m_bStartPending = true;
                return;
            }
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

bool CParvexState::ButtonOffersStart()
{
    std::array<char, 32> label{};
    Window().GetDlgItemText(IDC_SEARCH_BUTTON, label.data(), static_cast<int>(label.size()));
    return std::strcmp(label.data(), SEARCH_BUTTON_START) == 0;
}

void CParvexState::SearchWorkerEnding()
{
    {
        std::lock_guard lock(m_SearchEndLock);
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
    if (!StartWorker(SearchThreadProc))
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
    if (index < 0 || !m_DeviceList.CopyEntry(index, Temp))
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
    ShowDeviceDetails(Window().GetSelectedDeviceLine());
}

void ClearDeviceList(CParvexState* window)
{
    if (!window)
        return;
    // The lines go before their entries, so a reader never finds a line without its entry.
    window->Window().ResetDeviceLines();
    window->m_DeviceList.Clear();
    window->m_nDeviceCount = 0;
    window->ShowDeviceDetails(-1);
}
