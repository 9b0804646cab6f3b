#include "cli/WatchTracker.h"

#include <algorithm>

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
    if (before.netmask != after.netmask)
        columns.push_back("netmask");
    if (before.gateway != after.gateway)
        columns.push_back("gateway");
    if (before.iptype != after.iptype)
        columns.push_back("iptype");
    if (before.kind != after.kind)
        columns.push_back("kind");
    if (before.desc != after.desc)
        columns.push_back("desc");
    if (before.type != after.type)
        columns.push_back("type");
    if (before.sn != after.sn)
        columns.push_back("sn");
    return columns;
}

CWatchTracker::CWatchTracker(int missedRounds, std::size_t maxDevices)
    : m_nMissedRounds(std::max(missedRounds, 1)),
      m_nMaxDevices(std::max<std::size_t>(maxDevices, 1))
{
}

std::string CWatchTracker::Identity(const Device_Description& device)
{
    std::string key(4, '\0');
    for (int i = 0; i < 4; ++i)
        key[static_cast<std::size_t>(i)] = static_cast<char>(device.ipaddr >> (8 * i));
    return key + device.macaddr;
}

void CWatchTracker::BeginRound()
{
    ++m_nRound;
    m_bTurnedAway = false;
}

void CWatchTracker::OnReply(const Device_Description& device, std::vector<WatchEvent>& events)
{
    const auto known = m_Identities.find(Identity(device));
    if (known == m_Identities.end())
    {
        const std::optional<Slot> slot = Admit(device);
        if (!slot)
            return;
        events.push_back(Event(WatchEventKind::Appeared, *slot));
        CheckConflicts(*slot, events);
        return;
    }

    const Slot slot = known->second;
    Entry& entry = m_Entries[slot];
    if (entry.vanished)
    {
        m_VanishedOrder.erase(entry.vanishedOrder);
        entry.vanished = false;
        ++m_nAnswering;
        events.push_back(Event(WatchEventKind::Returned, slot));
        events.back().device = device;
        events.back().onLocalNetwork = !m_OnLocalNetwork || m_OnLocalNetwork(device);
    }
    entry.lastSeenRound = m_nRound;
    entry.missed = 0;
    if (auto changes = ChangedColumns(entry.device, device); !changes.empty())
    {
        const Device_Description previous = entry.device;
        entry.device = device;
        events.push_back(Event(WatchEventKind::Changed, slot));
        events.back().previous = previous;
        events.back().changes = std::move(changes);
    }
    CheckConflicts(slot, events);
}

void CWatchTracker::EndRound(bool requestWentOut, std::vector<WatchEvent>& events)
{
    if (!requestWentOut)
        return;
    for (Slot slot = 0; slot < m_Entries.size(); ++slot)
    {
        Entry& entry = m_Entries[slot];
        if (!entry.used || entry.vanished || entry.lastSeenRound == m_nRound)
            continue;
        if (++entry.missed < m_nMissedRounds)
            continue;
        MarkVanished(slot);
        events.push_back(Event(WatchEventKind::Vanished, slot));
    }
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
    entry.lastSeenRound = m_nRound;
    m_Identities.emplace(Identity(device), slot);
    ++m_nAnswering;
    return slot;
}

void CWatchTracker::Forget(Slot slot)
{
    Entry& entry = m_Entries[slot];
    m_VanishedOrder.erase(entry.vanishedOrder);
    m_Identities.erase(Identity(entry.device));
    if (const auto at = m_LastByAddress.find(entry.device.ipaddr);
        at != m_LastByAddress.end() && at->second == slot)
        m_LastByAddress.erase(at);
    if (const auto at = m_LastByMac.find(entry.device.macaddr);
        at != m_LastByMac.end() && at->second == slot)
        m_LastByMac.erase(at);
    entry = Entry{};
    m_FreeSlots.push_back(slot);
}

void CWatchTracker::MarkVanished(Slot slot)
{
    Entry& entry = m_Entries[slot];
    entry.vanished = true;
    entry.vanishedOrder = m_nNextVanishedOrder++;
    m_VanishedOrder.emplace(entry.vanishedOrder, slot);
    --m_nAnswering;
    DropConflicts(slot);
}

void CWatchTracker::DropConflicts(Slot slot)
{
    const auto first = m_Clashes.lower_bound({slot, 0});
    auto last = first;
    while (last != m_Clashes.end() && last->first == slot)
    {
        m_Clashes.erase({last->second, slot});
        ++last;
    }
    m_Clashes.erase(first, last);
}

void CWatchTracker::CheckConflicts(Slot slot, std::vector<WatchEvent>& events)
{
    const Device_Description& device = m_Entries[slot].device;
    const auto clashesWith = [&](auto& lastBy, const auto& key)
    {
        const auto [at, added] = lastBy.try_emplace(key, slot);
        if (!added && at->second != slot)
        {
            const Slot other = at->second;
            at->second = slot;
            if (!m_Entries[other].vanished)
                ReportClash(slot, other, events);
        }
    };
    clashesWith(m_LastByAddress, device.ipaddr);
    clashesWith(m_LastByMac, device.macaddr);
}

void CWatchTracker::ReportClash(Slot slot, Slot other, std::vector<WatchEvent>& events)
{
    if (!m_Clashes.insert({slot, other}).second)
        return;
    m_Clashes.insert({other, slot});
    events.push_back(Event(WatchEventKind::Conflict, slot));
    events.back().other = m_Entries[other].device;
}

WatchEvent CWatchTracker::Event(WatchEventKind kind, Slot slot) const
{
    WatchEvent event;
    event.kind = kind;
    event.device = m_Entries[slot].device;
    for (auto at = m_Clashes.lower_bound({slot, 0}); at != m_Clashes.end() && at->first == slot;
         ++at)
    {
        const Device_Description& partner = m_Entries[at->second].device;
        event.conflictsWith.push_back(
            {partner.ipaddr, partner.macaddr, partner.ipaddr == event.device.ipaddr});
    }
    event.onLocalNetwork = !m_OnLocalNetwork || m_OnLocalNetwork(event.device);
    return event;
}
