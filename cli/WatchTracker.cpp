#include "cli/WatchTracker.h"

#include <algorithm>

namespace
{
// A round's requests count as one request to the tracker, to one destination.
constexpr std::uint32_t ROUND_DESTINATION = 0;
} // namespace

const char* WatchEventName(WatchEventKind kind)
{
    switch (kind)
    {
    case WatchEventKind::Appeared:
        return "appeared";
    case WatchEventKind::Changed:
        return "changed";
    case WatchEventKind::Vanished:
        return "vanished";
    case WatchEventKind::Returned:
        return "returned";
    default:
        return "conflict";
    }
}

std::vector<const char*> ChangedColumns(const Device_Description& before,
                                        const Device_Description& after)
{
    std::vector<const char*> columns;
    const auto note = [&columns](const char* column, bool differs)
    {
        if (differs)
            columns.push_back(column);
    };
    note("netmask", before.netmask != after.netmask);
    note("gateway", before.gateway != after.gateway);
    note("iptype", before.iptype != after.iptype);
    note("kind", before.kind != after.kind);
    note("desc", before.desc != after.desc);
    note("type", before.type != after.type);
    note("sn", before.sn != after.sn);
    return columns;
}

CWatchTracker::CWatchTracker(int missedRounds, std::size_t maxDevices)
    : m_nMissedRounds(std::max(missedRounds, 1)),
      m_nMaxDevices(std::max<std::size_t>(maxDevices, 1)), m_Answering(m_nMaxDevices),
      m_Answers(m_nMaxDevices, {}, m_nMissedRounds)
{
}

std::string CWatchTracker::Identity(std::uint32_t ipaddr, const std::string& macaddr)
{
    std::string key(4, '\0');
    for (int i = 0; i < 4; ++i)
        key[static_cast<std::size_t>(i)] = static_cast<char>(ipaddr >> (8 * i));
    return key + macaddr;
}

void CWatchTracker::BeginRound()
{
    ++m_nRound;
    m_bTurnedAway = false;
    m_Answers.OnRequestSent(ROUND_DESTINATION);
}

void CWatchTracker::OnReply(const Device_Description& device, std::vector<WatchEvent>& events)
{
    const auto known = m_Identities.find(Identity(device.ipaddr, device.macaddr));
    if (known == m_Identities.end())
    {
        const std::optional<Slot> slot = Admit(device);
        if (!slot)
            return;
        m_Answers.OnReply(device);
        events.push_back(Event(WatchEventKind::Appeared, *slot));
        Join(*slot, events);
        return;
    }

    const Slot slot = known->second;
    Entry& entry = m_Entries[slot];
    if (m_Answers.OnReply(device) && entry.vanished)
    {
        m_VanishedOrder.erase(entry.vanishedOrder);
        entry.vanished = false;
        ++m_nAnswering;
        events.push_back(Event(WatchEventKind::Returned, slot));
        events.back().device = device;
        events.back().onLocalNetwork = !m_OnLocalNetwork || m_OnLocalNetwork(device);
    }
    if (auto changes = ChangedColumns(entry.device, device); !changes.empty())
    {
        const Device_Description previous = entry.device;
        entry.device = device;
        events.push_back(Event(WatchEventKind::Changed, slot));
        events.back().previous = previous;
        events.back().changes = std::move(changes);
    }
    Join(slot, events);
}

void CWatchTracker::EndRound(bool requestWentOut, std::vector<WatchEvent>& events)
{
    std::vector<Slot> vanished;
    for (const AnswerChange& change : m_Answers.OnRequestEnded(requestWentOut))
        if (change.kind == AnswerChangeKind::Silent)
            vanished.push_back(
                m_Identities.at(Identity(change.device.first, change.device.second)));
    std::sort(vanished.begin(), vanished.end());
    std::vector<DeviceIdentity> leaving;
    for (const Slot slot : vanished)
    {
        Entry& entry = m_Entries[slot];
        entry.vanished = true;
        entry.vanishedOrder = m_nNextVanishedOrder++;
        m_VanishedOrder.emplace(entry.vanishedOrder, slot);
        --m_nAnswering;
        leaving.emplace_back(entry.device.ipaddr, entry.device.macaddr);
    }
    // Once for the round: forgetting rewrites the list.
    m_Answering.Forget(leaving);
    for (const Slot slot : vanished)
        events.push_back(Event(WatchEventKind::Vanished, slot));
}

std::optional<CWatchTracker::Slot> CWatchTracker::Admit(const Device_Description& device)
{
    if (m_Identities.size() >= m_nMaxDevices)
    {
        if (m_VanishedOrder.empty())
        {
            m_bTurnedAway = true;
            return std::nullopt;
        }
        Forget(m_VanishedOrder.begin()->second);
    }
    Slot slot;
    if (!m_FreeSlots.empty())
    {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    }
    else
    {
        slot = static_cast<Slot>(m_Entries.size());
        m_Entries.emplace_back();
    }
    Entry& entry = m_Entries[slot];
    entry = Entry{};
    entry.used = true;
    entry.device = device;
    m_Identities.emplace(Identity(device.ipaddr, device.macaddr), slot);
    ++m_nAnswering;
    return slot;
}

void CWatchTracker::Forget(Slot slot)
{
    // A vanished device, already gone from the answering list.
    Entry& entry = m_Entries[slot];
    m_VanishedOrder.erase(entry.vanishedOrder);
    m_Identities.erase(Identity(entry.device.ipaddr, entry.device.macaddr));
    m_Answers.Forget({entry.device.ipaddr, entry.device.macaddr});
    entry = Entry{};
    m_FreeSlots.push_back(slot);
}

void CWatchTracker::Join(Slot slot, std::vector<WatchEvent>& events)
{
    const Device_Description& device = m_Entries[slot].device;
    if (!RewritesListedLines(m_Answering.MergeReply(device)))
        return;
    ListedDevice listed;
    m_Answering.CopyListed(m_Answering.IndexOf(device.ipaddr, device.macaddr), listed);
    for (const DeviceConflict& partner : listed.conflicts)
    {
        events.push_back(Event(WatchEventKind::Conflict, slot));
        events.back().other =
            m_Entries[m_Identities.at(Identity(partner.ipaddr, partner.macaddr))].device;
    }
}

WatchEvent CWatchTracker::Event(WatchEventKind kind, Slot slot) const
{
    WatchEvent event;
    event.kind = kind;
    event.device = m_Entries[slot].device;
    ListedDevice listed;
    if (m_Answering.CopyListed(m_Answering.IndexOf(event.device.ipaddr, event.device.macaddr),
                               listed))
        event.conflictsWith = std::move(listed.conflicts);
    event.onLocalNetwork = !m_OnLocalNetwork || m_OnLocalNetwork(event.device);
    if (const auto record = m_Answers.Record(event.device.ipaddr, event.device.macaddr))
    {
        event.answering = record->answering;
        event.lastAnswer = record->lastAnswer;
    }
    return event;
}
