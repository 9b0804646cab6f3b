#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/BroadcastTargets.h"
#include "search/BusyWait.h"
#include "search/DeviceList.h"
#include "search/WindowOperations.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Everything of the main window that more than one thread touches, free of any toolkit: the
// Qt window, the command line and the tests each own one and give it their window operations.
// Workers get a share of it when they start, so it outlives the window they report to.
class CParvexState : public std::enable_shared_from_this<CParvexState>
{
public:
    using HostAddressSource = std::function<std::vector<std::uint32_t>()>;
    using WorkerProc = unsigned (*)(void* window);

    static std::shared_ptr<CParvexState>
    Create(std::shared_ptr<CWindowOperations> window, HostAddressSource hostAddresses = {},
           std::uint16_t discoveryPort = DISCOVERY_PORT);

    // The window operations; once the window has closed every call is dropped (reads give
    // empty text and -1), so a late worker never reaches a window that is gone.
    CWindowOperations& Window();
    std::uint16_t DiscoveryPort() const { return m_nDiscoveryPort; }

    // Opening: sets the initial shared values and starts the first search worker.
    void OnInitDialog();
    // The window is going: raise the close signal and cut the workers off from it.
    void Close();
    const CCloseSignal& Closing() const { return m_Closing; }

    // Starts `proc` on a detached thread of its own with this state as its argument; the
    // thread keeps a share of the state until it ends. False when no thread could be started.
    bool StartWorker(WorkerProc proc);
    // Waits until no worker runs (tests, and an orderly exit); false on time-out.
    bool WaitForWorkers(std::chrono::milliseconds timeout);

    // Broadcast settings: each read and write is atomic; the settings dialog writes the
    // address before the mode.
    std::uint32_t GetCustomBroadcast() const;
    void SetCustomBroadcast(std::uint32_t address);
    std::int32_t GetBroadcastMode() const;
    void SetBroadcastMode(std::int32_t mode);

    // The subnet rotation: each take is indivisible against every other take.
    std::uint32_t PopSubnetBroadcast();
    bool RefillSubnetBroadcasts();
    std::int32_t GetSubnetCount() const;

    // Search start and stop (button 1004).
    bool GetStopSearch() const;
    void OnSearchButtonClicked();
    bool IsSearchRunning() const;

    // Device list and details.
    void ShowDeviceDetails(std::int32_t index);
    void OnDeviceSelChange();

    CDeviceList m_DeviceList;
    std::int32_t m_nDeviceCount = 0; // lines in list box 1000; the search worker's alone

private:
    CParvexState(std::shared_ptr<CWindowOperations> window, HostAddressSource hostAddresses,
                 std::uint16_t discoveryPort);
    // (members are the implementation's)
};

void ClearDeviceList(CParvexState* window);
