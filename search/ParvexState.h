#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/BroadcastTargets.h"
#include "search/DeviceList.h"
#include "search/HostNetworks.h"
#include "search/SubnetRotation.h"
#include "search/WindowGate.h"
#include "search/WindowOperations.h"
#include "search/WorkerThreads.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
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
    // `window` null: no window (the command line's settings for its actions); every window
    // call is dropped.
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

    // Opening: sets the initial shared values and starts the first search worker. Does
    // nothing while a search worker still runs.
    void OnInitDialog();
    // The window is going: cut the workers off from it and raise the close signal. Never
    // waits for a worker.
    void Close();
    // True from the first moment of Close(): the gate shuts before the signal is raised, and a
    // read the shut gate answered (empty text, -1) must not be taken for the window's own.
    bool IsWindowClosed() const { return m_Gate.IsClosed(); }

    // The window's workers: each is started with a share of this state as its argument
    // (`Workers().Start(proc, state->shared_from_this())`), and learns from the close signal
    // that the window has gone.
    CWorkerThreads& Workers() { return m_Workers; }
    // The subnet broadcasts that every worker's destinations share.
    CSubnetRotation& SubnetRotation() { return m_SubnetRotation; }
    // The computer's addresses that tell which devices are on its networks, read once a
    // search: platform::GetHostAddresses, as the subnet broadcasts read them, unless a test
    // sets another source. Set it before the search starts.
    void SetHostNetworksSource(CSubnetRotation::HostAddressSource source);
    CHostNetworks ReadHostNetworks() const;

    // Broadcast settings: each read and write is atomic; the settings dialog writes the
    // address before the mode. Modes other than 1, 2 and 4 are refused.
    std::uint32_t GetCustomBroadcast() const;
    void SetCustomBroadcast(std::uint32_t address);
    std::int32_t GetBroadcastMode() const;
    void SetBroadcastMode(std::int32_t mode);

    // Search start and stop (button 1004). A click while the last search is still ending is
    // ignored: the label still reads "Stop Search", and the status says it is ending. Once the
    // ending worker offers "Start Search" on the button, a click starts a search: that worker
    // starts it as it leaves.
    bool GetStopSearch() const;
    void OnSearchButtonClicked();
    bool IsSearchRunning() const;
    // The search worker's whole run on the calling thread (SearchThreadProc's): the search
    // loop on this window's device list, shown on its controls, then the end of the search.
    void RunSearchWorker();

    // Device list and details. Only the search worker changes the list; readers copy.
    void ShowDeviceDetails(std::int32_t index);
    void OnDeviceSelChange();
    // Empties the device list with its lines, its count and the details, the lines first.
    void ClearDeviceList();
    // The search's step for one reply, on its own: merges `device` into the list and, when it
    // is new, appends its line (selecting and showing it when it is the first). Lets a window's
    // readers be exercised on a list filled as the search fills it.
    ListChange ListDevice(const Device_Description& device);
    // Copies entry `index`; false, with nothing read, when there is no such entry.
    bool CopyDevice(std::int32_t index, Device_Description& entry) const;
    // The same with what the list knows of it: its conflicts and its network.
    bool CopyListedDevice(std::int32_t index, ListedDevice& listed) const;
    std::vector<Device_Description> DeviceSnapshot() const;
    bool HasDevices() const;
    std::int32_t DeviceCount() const; // lines in list box 1000

private:
    class CWindowSearchEvents;

    // The line of the entry the search just appended; the first is selected and shown.
    void ShowListedDevice(std::int32_t index);
    // Before a conflict rewrites listed entries: the lines go first, and the device whose line
    // was selected is returned, so that the redraw can select it again.
    std::optional<Device_Description> DropLinesBeforeRewrite();
    // Every line drawn afresh; the selection back on `selected`, or on the first line (shown)
    // when that device has gone.
    void DrawRewrittenLines(const std::optional<Device_Description>& selected);
    bool StartSearch();
    // The search worker's last step: frees the search, or hands it on to a start clicked
    // while the worker was leaving.
    void SearchWorkerEnding();

    CDeviceList m_DeviceList;
    std::atomic<std::int32_t> m_nDeviceCount{0}; // written by the search worker alone

    CWindowGate m_Gate;
    CWorkerThreads m_Workers;
    CSubnetRotation m_SubnetRotation;
    CSubnetRotation::HostAddressSource m_HostNetworksSource;
    const std::uint16_t m_nDiscoveryPort;

    std::atomic<std::int32_t> m_nBroadcastMode{BROADCAST_STANDARD};
    std::atomic<std::uint32_t> m_dwCustomBroadcast{ALL_ONES_BROADCAST};

    // True means a stop was asked for or no search runs, as before the window opens.
    std::atomic<bool> m_bStopSearch{true};
    // From a search worker's start until its last window operation.
    std::atomic<bool> m_bSearchRunning{false};
    // Under m_SearchEndLock, so a leaving worker either sees a click or the click sees it gone:
    // the leaving worker offers a start on the button (set just before it writes the label),
    // and a click on that offer waits for the worker to start the search as it leaves.
    std::mutex m_SearchEndLock;
    bool m_bStartOffered = false;
    bool m_bStartPending = false;
};

// Empties the device list of `state` with its lines, its count and the details.
void ClearDeviceList(CParvexState* state);
