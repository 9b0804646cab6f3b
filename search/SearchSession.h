#pragma once

#include "search/AnswerTracker.h"
#include "search/DeviceList.h"
#include "search/HostNetworks.h"
#include "search/SubnetRotation.h"
#include "search/WorkerThreads.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

class CBroadcastPlan;
class CSearchEvents;
class CWindowOperations;

// One window's search: the device list, the lifetimes of the window's workers, and the start
// and stop of the search worker by button 1004, whose label and the status line it keeps.
class CSearchSession
{
public:
    // `window` must outlive the session; `maxListedDevices` is the device list's cap.
    CSearchSession(CWindowOperations& window, std::size_t maxListedDevices);

    // The search worker's procedure and the argument that it is started with, which keeps what
    // the worker reaches alive. Set once, before the first start.
    void SetSearchWorker(CWorkerThreads::WorkerProc proc, std::weak_ptr<void> argument);

    // Only the search worker changes the list; readers copy.
    CDeviceList& DeviceList() { return m_DeviceList; }
    const CDeviceList& DeviceList() const { return m_DeviceList; }
    // Which listed devices answer; the search worker writes, readers copy.
    CAnswerTracker& Answers() { return m_Answers; }
    // Each worker is started with a share of its owner, and learns from the close signal that
    // the window has gone.
    CWorkerThreads& Workers() { return m_Workers; }

    // The computer's addresses that tell which devices are on its networks, read once a
    // search: platform::GetHostAddresses, as the subnet broadcasts read them, unless a test
    // sets another source. Set it before the search starts.
    void SetHostNetworksSource(CSubnetRotation::HostAddressSource source);
    CHostNetworks ReadHostNetworks() const;

    // The window's opening: clears the stop flag and starts the first search worker. Does
    // nothing while a search worker still runs.
    void Open();
    // Search start and stop (button 1004). A click while the last search is still ending is
    // ignored: the label still reads "Stop Search", and the status says it is ending. Once the
    // ending worker offers "Start Search" on the button, a click starts a search: that worker
    // starts it as it leaves.
    void OnSearchButtonClicked();
    bool GetStopSearch() const;
    bool IsSearchRunning() const;
    // The search worker's whole run on the calling thread: the search loop on the device list
    // with the destinations of `plan` and port `port`, reported to `events`, then the end of
    // the search. A stop is obeyed within 2 s whatever arrives; a search that runs out of
    // memory says so and ends as a stopped one, ready for the next start.
    void RunSearchWorker(CBroadcastPlan& plan, std::uint16_t port, CSearchEvents& events);

    // Raises the close signal and refuses every later start. Never waits for a worker.
    void Close();

private:
    bool StartSearch();
    // The end of a search that did not close: the button offers a start, the status says why.
    void OfferStart(const char* status);
    // The search worker's last step: frees the search, or hands it on to a start clicked
    // while the worker was leaving.
    void SearchWorkerEnding();

    CWindowOperations& m_Window;
    CDeviceList m_DeviceList;
    CAnswerTracker m_Answers;
    CWorkerThreads m_Workers;
    CWorkerThreads::WorkerProc m_SearchProc = nullptr;
    std::weak_ptr<void> m_pSearchArgument;
    CSubnetRotation::HostAddressSource m_HostNetworksSource;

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
