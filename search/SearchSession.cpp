#include "search/SearchSession.h"

#include "platform/HostAddresses.h"
#include "search/BroadcastPlan.h"
#include "search/ControlIds.h"
#include "search/SearchLoop.h"
#include "search/SearchWorker.h"
#include "search/WindowOperations.h"

#include <exception>
#include <utility>

CSearchSession::CSearchSession(CWindowOperations& window, std::size_t maxListedDevices)
    : m_Window(window), m_DeviceList(maxListedDevices), m_Answers(maxListedDevices)
{
}

void CSearchSession::SetSearchWorker(CWorkerThreads::WorkerProc proc, std::weak_ptr<void> argument)
{
    m_SearchProc = proc;
    m_pSearchArgument = std::move(argument);
}

void CSearchSession::SetHostNetworksSource(CSubnetRotation::HostAddressSource source)
{
    m_HostNetworksSource = std::move(source);
}

CHostNetworks CSearchSession::ReadHostNetworks() const
{
    return CHostNetworks(m_HostNetworksSource ? m_HostNetworksSource()
                                              : platform::GetHostAddresses());
}

void CSearchSession::Open()
{
    if (m_bSearchRunning)
        return; // one search worker at a time
    m_bStopSearch = false;
    StartSearch();
}

void CSearchSession::Close()
{
    m_Workers.Close();
}

bool CSearchSession::GetStopSearch() const
{
    return m_bStopSearch;
}

bool CSearchSession::IsSearchRunning() const
{
    return m_bSearchRunning;
}

bool CSearchSession::StartSearch()
{
    m_bSearchRunning = true;
    if (m_Workers.Start(m_SearchProc, m_pSearchArgument.lock()))
        return true;
    m_bSearchRunning = false;
    return false;
}

void CSearchSession::OnSearchButtonClicked()
{
    if (!m_bStopSearch)
    {
        m_bStopSearch = true;
        m_Window.SetDlgItemText(IDC_STATUS, SEARCH_TEXT_ENDING);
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
        m_Window.SetDlgItemText(IDC_STATUS, SEARCH_TEXT_ENDING);
        return;
    }
    m_bStopSearch = false;
    if (!StartSearch())
    {
        m_bStopSearch = true; // nothing runs, so the button must still offer a start
        return;
    }
    m_Window.SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_STOP);
}

void CSearchSession::RunSearchWorker(CBroadcastPlan& plan, std::uint16_t port,
                                     CSearchEvents& events)
{
    SearchLoopParameters parameters;
    parameters.port = port;
    parameters.mode = [&plan] { return plan.GetBroadcastMode(); };
    parameters.destination = [&plan](std::int32_t attempt)
    { return GetSearchAddress(attempt, plan); };
    parameters.stop = [this](const SearchCycleReport&) { return GetStopSearch(); };
    parameters.stopRequested = [this] { return GetStopSearch(); };
    parameters.hostNetworks = [this] { return ReadHostNetworks(); };
    parameters.closing = &m_Workers.Closing();
    parameters.answers = &m_Answers;
    const SearchLoopEnd end = RunSearchLoop(parameters, m_DeviceList, events);
    if (end != SearchLoopEnd::Closed && !m_Workers.Closing().IsRaised())
        OfferStart(end == SearchLoopEnd::Stopped       ? SEARCH_TEXT_STOPPED
                   : end == SearchLoopEnd::OutOfMemory ? SEARCH_TEXT_OUT_OF_MEMORY
                                                       : SEARCH_TEXT_FAILED);
    SearchWorkerEnding();
}

void CSearchSession::OfferStart(const char* status)
{
    // A search that failed ends as a stopped one does, so the button starts the next.
    m_bStopSearch = true;
    // The button offers a start from the moment its label is written.
    {
        std::lock_guard lock(m_SearchEndLock);
        m_bStartOffered = true;
    }
    try
    {
        m_Window.SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_START);
        m_Window.SetDlgItemText(IDC_STATUS, status);
    }
    catch (const std::exception&)
    {
        // Still short of memory: the worker must end all the same, or no start could follow.
    }
}

void CSearchSession::SearchWorkerEnding()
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
    m_Window.SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_STOP);
    m_bStopSearch = false;
    if (!m_Workers.Start(m_SearchProc, m_pSearchArgument.lock()))
    {
        m_bStopSearch = true;
        m_Window.SetDlgItemText(IDC_SEARCH_BUTTON, SEARCH_BUTTON_START);
        m_bSearchRunning = false;
    }
}
