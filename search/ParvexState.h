#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/BroadcastPlan.h"
#include "search/DeviceList.h"
#include "search/DeviceListView.h"
#include "search/SearchSession.h"
#include "search/SubnetRotation.h"
#include "search/WindowGate.h"
#include "search/WindowOperations.h"
#include "search/WorkerThreads.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The main window's parts that more than one thread touches, each with its own job: what the
// requests go to (the plan), the search (the session) and what the window shows (the view),
// all behind the window's gate. Workers get a share of it when they start, so it outlives the
// window they report to.
class CParvexState : public std::enable_shared_from_this<CParvexState>
{
    struct CreateKey
    {
        explicit CreateKey() = default;
    };

public:
    // `window` null: every window call is dropped.
    // `hostAddresses` empty: the computer's own addresses (platform::GetHostAddresses).
    // `maxListedDevices` is the device list's cap; tests make it small.
    static std::shared_ptr<CParvexState>
    Create(std::shared_ptr<CWindowOperations> window,
           CSubnetRotation::HostAddressSource hostAddresses = {},
           std::uint16_t discoveryPort = DISCOVERY_PORT,
           std::size_t maxListedDevices = MAX_LISTED_DEVICES);
    CParvexState(CreateKey, std::shared_ptr<CWindowOperations> window,
                 CSubnetRotation::HostAddressSource hostAddresses, std::uint16_t discoveryPort,
                 std::size_t maxListedDevices);

    // The window operations; once the window has closed every call is dropped (reads give
    // empty text and -1), so a late worker never reaches a window that is gone.
    CWindowOperations& Window() { return m_Gate; }
    std::uint16_t DiscoveryPort() const { return m_nDiscoveryPort; }
    CBroadcastPlan& Plan() { return m_Plan; }
    CSearchSession& Session() { return m_Session; }
    const CSearchSession& Session() const { return m_Session; }
    CDeviceListView& View() { return m_View; }
    const CDeviceListView& View() const { return m_View; }
    const CDeviceList& DeviceList() const { return m_Session.DeviceList(); }
    // Each worker is started with a share of this state as its argument
    // (`Workers().Start(proc, state->shared_from_this())`).
    CWorkerThreads& Workers() { return m_Session.Workers(); }
    // True from the first moment of Close(): the gate shuts before the signal is raised, and a
    // read the shut gate answered (empty text, -1) must not be taken for the window's own.
    bool IsWindowClosed() const { return m_Gate.IsClosed(); }

    // Opening: the plan's and the view's first values, and the first search worker. Does
    // nothing while a search worker still runs.
    void OnInitDialog();
    // The window is going: cut the workers off from it and raise the close signal. Never
    // waits for a worker.
    void Close();
    // The search worker's whole run on the calling thread (SearchThreadProc's).
    void RunSearchWorker();

private:
    // Declared in this order: the session and the view draw through the gate, and the view
    // shows the session's list.
    CWindowGate m_Gate;
    CBroadcastPlan m_Plan;
    CSearchSession m_Session;
    CDeviceListView m_View;
    const std::uint16_t m_nDiscoveryPort;
};
