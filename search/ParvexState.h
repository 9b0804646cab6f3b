#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/BroadcastTargets.h"
#include "search/BusyWait.h"
#include "search/DeviceList.h"
#include "search/SearchObserver.h"
#include "search/WindowGate.h"
#include "search/WindowOperations.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Everything of the main window that more than one thread touches, free of any toolkit: the
// Qt window, the command line and the tests each own one and give it their window operations.
// Workers get a share of it when they start, so it outlives the window they report to.
class CParvexState : public std::enable_shared_from_this<CParvexState>
{
    struct CreateKey
    {
        explicit CreateKey() = default;
    };

public:
    using HostAddressSource = std::function<std::vector<std::uint32_t>()>;
    using WorkerProc = unsigned (*)(void* window);

    // `hostAddresses` empty: the computer's own addresses (platform::GetHostAddresses).
    // `maxListedDevices` is the device list's cap; tests make it small.
    static std::shared_ptr<CParvexState> Create(std::shared_ptr<CWindowOperations> window,
                                                HostAddressSource hostAddresses = {},
                                                std::uint16_t discoveryPort = DISCOVERY_PORT,
                                                std::size_t maxListedDevices = MAX_LISTED_DEVICES);
    CParvexState(CreateKey, std::shared_ptr<CWindowOperations> window,
                 HostAddressSource hostAddresses, std::uint16_t discoveryPort,
                 std::size_t maxListedDevices);

    // The window operations; once the window has closed every call is dropped (reads give
    // empty text and -1), so a late worker never reaches a window that is gone.
    CWindowOperations& Window() { return m_Gate; }
    std::uint16_t DiscoveryPort() const { return m_nDiscoveryPort; }

    // Opening: sets the initial shared values and starts the first search worker. Does
    // nothing while a search worker still runs.
    void OnInitDialog();
    // The window is going: cut the workers off from it and raise the close signal. Never
    // waits for a worker.
    void Close();
    const CCloseSignal& Closing() const { return m_Closing; }
    // True from the first moment of Close(): the gate shuts before the signal is raised, and a
    // read the shut gate answered (empty text, -1) must not be taken for the window's own.
    bool IsWindowClosed() const { return m_Gate.IsClosed(); }

    // Starts `proc` on a detached thread of its own with this state as its argument; the
    // thread keeps a share of the state until it ends. False when no thread could be started,
    // and after Close().
    bool StartWorker(WorkerProc proc);
    // Waits until no worker runs (tests, and an orderly exit); false on time-out.
    bool WaitForWorkers(std::chrono::milliseconds timeout);

    // Broadcast settings: each read and write is atomic; the settings dialog writes the
    // address before the mode. Modes other than 1, 2 and 4 are refused.
    std::uint32_t GetCustomBroadcast() const;
    void SetCustomBroadcast(std::uint32_t address);
    std::int32_t GetBroadcastMode() const;
    void SetBroadcastMode(std::int32_t mode);

    // The subnet rotation: each take is indivisible against every other take.
    std::uint32_t PopSubnetBroadcast();
    bool RefillSubnetBroadcasts();
    std::int32_t GetSubnetCount() const;

    // Search start and stop (button 1004). A click while the last search is still ending is
    // ignored: the label still reads "Stop Search", and the status says it is ending. Once the
    // ending worker has put "Start Search" on the button, a click starts a search: that
    // worker starts it as it leaves.
    bool GetStopSearch() const;
    void OnSearchButtonClicked();
    bool IsSearchRunning() const;
    // An optional reader of each search cycle's facts (the command line); a search worker
    // takes the one set when it starts.
    void SetSearchObserver(std::shared_ptr<CSearchObserver> observer);
    std::shared_ptr<CSearchObserver> SearchObserver() const;

    // Device list and details.
    void ShowDeviceDetails(std::int32_t index);
    void OnDeviceSelChange();

    CDeviceList m_DeviceList;
    std::int32_t m_nDeviceCount = 0; // lines in list box 1000; the search worker's alone

private:
    friend unsigned SearchThreadProc(void* window);

    bool StartSearch();
    bool ButtonOffersStart();
    // The search worker's last step: frees the search, or hands it on to a start clicked
    // while the worker was leaving.
    void SearchWorkerEnding();
    bool RefillSubnetBroadcastsLocked();
    void WorkerEnded();

    CWindowGate m_Gate;
    CCloseSignal m_Closing;
    const HostAddressSource m_HostAddresses;
    const std::uint16_t m_nDiscoveryPort;

    std::atomic<std::int32_t> m_nBroadcastMode{BROADCAST_STANDARD};
    std::atomic<std::uint32_t> m_dwCustomBroadcast{ALL_ONES_BROADCAST};

    mutable std::mutex m_SubnetLock;
    std::array<std::uint32_t, MAX_SUBNET_BROADCASTS> m_dwSubnetBroadcasts{};
    std::int32_t m_nSubnetCount = 0; // entries 0 .. m_nSubnetCount - 1 are not yet taken

    // True means a stop was asked for or no search runs, as before the window opens.
    std::atomic<bool> m_bStopSearch{true};
    // From a search worker's start until its last window operation.
    std::atomic<bool> m_bSearchRunning{false};
    // A click on "Start Search" that came while the last worker was leaving; both under
    // m_SearchEndLock, so the worker either sees the click or the click sees it gone.
    std::mutex m_SearchEndLock;
    bool m_bStartPending = false;

    mutable std::mutex m_ObserverLock;
    std::shared_ptr<CSearchObserver> m_pSearchObserver;

    std::mutex m_WorkerLock;
    std::condition_variable m_WorkersGone;
    int m_nLiveWorkers = 0;
};

// Empties the device list of `window` with its lines, its count and the details.
void ClearDeviceList(CParvexState* window);
