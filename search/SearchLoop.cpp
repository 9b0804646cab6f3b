/*
 * Runs one search on the calling thread: each cycle sends a request, merges the replies until a
 * wait passes quietly, and tells the events what changed. One report per cycle is handed through
 * the steps and filled in on the way. The close signal is checked again after every reply wait and
 * pause, so a closed search skips its remaining reports.
 */
#include "search/SearchLoop.h"

#include "discovery/DiscoverySocket.h"
#include "search/BusyWait.h"

#include <exception>
#include <new>

namespace
{
class CSearchLoop
{
public:
    // The parameters, list and events are held by reference and must outlive Run. Without a close
    // signal m_Closing refers to the object's own m_NeverClosed, so later checks need no null
    // test.
    CSearchLoop(const SearchLoopParameters& parameters, CDeviceList& list, CSearchEvents& events)
        : m_Parameters(parameters), m_List(list), m_Events(events),
          m_Closing(parameters.closing ? *parameters.closing : m_NeverClosed),
          m_Channel(parameters.port)
    {
    }

    SearchLoopEnd Run()
    {
        EmptyList();
        for (std::int32_t attempt = 0;; ++attempt)
        {
            if (m_Closing.IsRaised())
                return SearchLoopEnd::Closed;
            SearchCycleReport report;
            m_List.BeginCycle();
            report.cycle = attempt + 1;
            report.mode = m_Parameters.mode ? m_Parameters.mode() : 0;
            m_Events.OnCycleBegan(report);
            // Every cycle takes its attempt's destination, sent or not, so they keep rotating.
            report.destination = m_Parameters.destination(attempt);
            report.sent = m_Channel.SendSearch(report.destination);
            if (!report.sent)
                report.sendError = m_Channel.LastSendError();
            m_Events.OnRequestSent(report);
            if (report.sent)
            {
                if (m_Parameters.answers)
                    m_Parameters.answers->OnRequestSent(report.destination);
                CollectReplies(report);
                // Only a quiet end passes true: a cycle cut short by a stop or a failed receive
                // did not wait its time out, so its silence is told apart.
                if (m_Parameters.answers && !m_Closing.IsRaised())
                    for (const AnswerChange& change :
                         m_Parameters.answers->OnRequestEnded(report.end == SearchCycleEnd::Quiet))
                        m_Events.OnAnswerChanged(change);
            }
            else
            {
                report.end = SearchCycleEnd::SendFailed;
                PauseForNetwork();
            }
            if (m_Closing.IsRaised())
                return SearchLoopEnd::Closed;
            report.devicesListed = static_cast<std::int32_t>(m_List.Size());
            m_Events.OnCycleEnded(report);
            if (report.end == SearchCycleEnd::Stopped ||
                (m_Parameters.stop && m_Parameters.stop(report)))
                return SearchLoopEnd::Stopped;
        }
    }

private:
    void EmptyList()
    {
        m_Events.OnListEmptied();
        m_List.Clear();
        if (m_Parameters.answers)
            m_Parameters.answers->Clear();
        m_bNetworksRead = false;
    }

    void PauseForNetwork()
    {
        m_Events.OnNetworkPause();
        BusyWait(SEARCH_RETRY_PAUSE_MS, m_Closing);
    }

    // One cycle's replies, until 2 s pass without a device's reply, the channel fails or a stop
    // is asked for. Each wait runs from the last device reply, so junk does not stretch it.
    void CollectReplies(SearchCycleReport& report)
    {
        // The first wait starts before stopRequested is asked, so each request sent gets at least
        // one. A stop raised during a silent wait leaves the end Quiet, and the stop predicate in
        // Run ends the search instead.
        for (bool first = true;; first = false)
        {
            if (!first && m_Parameters.stopRequested && m_Parameters.stopRequested())
            {
                report.end = SearchCycleEnd::Stopped;
                return;
            }
            const int received = m_Channel.Receive(m_CurrentDevice);
            if (m_Closing.IsRaised() || received == 0)
                return;
            if (received < 0)
            {
                report.end = SearchCycleEnd::ReceiveFailed;
                PauseForNetwork();
                return;
            }
            // The list gets the networks before it merges the first reply, so that reply is
            // already measured against them.
            if (!m_bNetworksRead && m_Parameters.hostNetworks)
                m_List.SetHostNetworks(m_Parameters.hostNetworks());
            m_bNetworksRead = true;
            const ListChange change =
                m_List.MergeReply(m_CurrentDevice, [this] { m_Events.OnListRewriting(); });
            switch (change)
            {
            case ListChange::Marked:
            case ListChange::Rebuilt:
                report.newConflicts += change == ListChange::Rebuilt ? 1 : 0;
                m_Events.OnListRewritten();
                break;
            case ListChange::Appended:
                // Only this loop writes the list: the entry it just appended is the last.
                m_Events.OnDeviceListed(m_CurrentDevice,
                                        static_cast<std::int32_t>(m_List.Size()) - 1);
                break;
            case ListChange::Full:
                // Once a cycle: a flood turns away thousands of devices a second.
                if (!report.listFull)
                    m_Events.OnListFull(m_List.MaxEntries());
                report.listFull = true;
                break;
            case ListChange::Changed:
                // The merge tells only the kind of change, so the entry is looked up by address
                // and MAC text together: one address may be listed with two MACs.
                m_Events.OnDeviceChanged(m_CurrentDevice, m_List.IndexOf(m_CurrentDevice.ipaddr,
                                                                         m_CurrentDevice.macaddr));
                break;
            case ListChange::Known:
                break;
            }
            // A Known reply raises no list event but still counts as an answer; a device turned
            // away has no entry to follow.
            if (change != ListChange::Full && m_Parameters.answers)
                if (const auto answer = m_Parameters.answers->OnReply(m_CurrentDevice))
                    m_Events.OnAnswerChanged(*answer);
        }
    }

    const SearchLoopParameters& m_Parameters;
    CDeviceList& m_List;
    CSearchEvents& m_Events;
    const CCloseSignal m_NeverClosed;
    const CCloseSignal& m_Closing;
    CDiscoverySocket m_Channel;
    // Overwritten by the next Receive. Events get a reference to it, so a listener that keeps a
    // device must copy it.
    Device_Description m_CurrentDevice;
    bool m_bNetworksRead = false; // once a search, at its first reply
};
} // namespace

SearchLoopEnd RunSearchLoop(const SearchLoopParameters& parameters, CDeviceList& list,
                            CSearchEvents& events)
{
    // The loop is also built inside the try, so an exception from its constructor becomes a result
    // too. bad_alloc derives from std::exception and must be caught first.
    try
    {
        return CSearchLoop(parameters, list, events).Run();
    }
    catch (const std::bad_alloc&)
    {
        return SearchLoopEnd::OutOfMemory;
    }
    catch (const std::exception&)
    {
        return SearchLoopEnd::Failed;
    }
}
