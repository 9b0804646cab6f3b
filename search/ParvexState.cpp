/*
 * Ties the window gate, the search plan, the session and the list view together, and passes the
 * window's opening, its closing and the worker's run on to them. The session and the view reach
 * the window through the gate, so shutting it cuts both off.
 */
#include "search/ParvexState.h"

#include "search/SearchEvents.h"
#include "search/SearchWorker.h"

#include <utility>

std::shared_ptr<CParvexState> CParvexState::Create(std::shared_ptr<CWindowOperations> window,
                                                   CSubnetRotation::HostAddressSource hostAddresses,
                                                   std::uint16_t discoveryPort,
                                                   std::size_t maxListedDevices)
{
    auto state = std::make_shared<CParvexState>(
        CreateKey{}, std::move(window), std::move(hostAddresses), discoveryPort, maxListedDevices);
    // This needs the finished shared_ptr, which does not exist yet inside the constructor, so the
    // worker is set here.
    state->m_Session.SetSearchWorker(SearchThreadProc, state);
    return state;
}

CParvexState::CParvexState(CreateKey, std::shared_ptr<CWindowOperations> window,
                           CSubnetRotation::HostAddressSource hostAddresses,
                           std::uint16_t discoveryPort, std::size_t maxListedDevices)
    : m_Gate(std::move(window)), m_Plan(std::move(hostAddresses)),
      m_Session(m_Gate, maxListedDevices),
      m_View(m_Session.DeviceList(), m_Session.Answers(), m_Gate), m_nDiscoveryPort(discoveryPort)
{
}

void CParvexState::OnInitDialog()
{
    if (m_Session.IsSearchRunning())
        return; // one search worker at a time, and its device count is its own
    // Plan and count are reset before the session opens, so a new search does not start on old
    // values.
    m_Plan.Reset();
    m_View.ResetDeviceCount();
    m_Session.Open();
}

void CParvexState::Close()
{
    // The gate shuts first, so a worker woken by the signal finds the window already gone.
    m_Gate.Close();
    m_Session.Close();
}

void CParvexState::RunSearchWorker()
{
    // Held here for the whole run, as the session gets only a reference.
    const auto events = m_View.SearchEvents();
    m_Session.RunSearchWorker(m_Plan, m_nDiscoveryPort, *events);
}
