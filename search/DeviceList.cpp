#include "search/DeviceList.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

CDeviceList::CDeviceList(std::size_t maxEntries) : m_nMaxEntries(maxEntries > 0 ? maxEntries : 1) {}

// Removes nothing by itself: entries stamped with an earlier number merely become the ones that
// the next Rebuilt drops.
void CDeviceList::BeginCycle()
{
    std::lock_guard lock(m_Lock);
    ++m_nCycle;
}

ListChange CDeviceList::MergeReply(const Device_Description& device,
                                   const std::function<void()>& beforeRewrite)
{
    // One judgement under one hold of the lock. Only a rewrite lets go of it, for the mirror,
    // and judges again after: only one thread writes the list, so the outcome is the same.
    std::unique_lock lock(m_Lock);
    std::vector<ConflictPair> fresh;
    ListChange change = JudgeLocked(device, fresh);
    if (beforeRewrite && RewritesListedLines(change))
    {
        lock.unlock();
        beforeRewrite();
        lock.lock();
        fresh.clear();
        change = JudgeLocked(device, fresh);
    }
    switch (change)
    {
    case ListChange::Known:
    case ListChange::Changed:
    {
        const auto index = static_cast<std::size_t>(IndexOfLocked(device.ipaddr, device.macaddr));
        // Copied first and moved in, so that a throw leaves the entry whole. Address and MAC
        // text are the same, so both indexes stay true.
        if (change == ListChange::Changed)
        {
            Device_Description values = device;
            m_Entries[index] = std::move(values);
        }
        m_AnsweredCycle[index] = m_nCycle;
        break;
    }
    case ListChange::Appended:
    case ListChange::Marked:
        AppendLocked(device);
        break;
    case ListChange::Rebuilt:
        KeepLocked([this](std::size_t index) { return m_AnsweredCycle[index] == m_nCycle; });
        AppendLocked(device);
        m_KnownConflicts.insert(std::make_move_iterator(fresh.begin()),
                                std::make_move_iterator(fresh.end()));
        break;
    case ListChange::Full:
        break;
    }
    return change;
}

// All positions are collected before anything is removed, because KeepLocked renumbers the
// entries. Devices that are not listed are skipped here, but conflicts remembered with them still
// go.
void CDeviceList::Forget(const std::vector<DeviceIdentity>& devices)
{
    if (devices.empty())
        return;
    std::lock_guard lock(m_Lock);
    std::set<std::size_t> gone;
    for (const auto& [ipaddr, macaddr] : devices)
        if (const std::int32_t index = IndexOfLocked(ipaddr, macaddr); index >= 0)
            gone.insert(static_cast<std::size_t>(index));
    KeepLocked([&gone](std::size_t index) { return !gone.contains(index); });
    const std::set<DeviceIdentity> forgotten(devices.begin(), devices.end());
    // One forgotten half is enough to drop the pair, so meeting the same conflict again leads to a
    // rebuild rather than a mark.
    std::erase_if(m_KnownConflicts, [&forgotten](const ConflictPair& pair)
                  { return forgotten.contains(pair.first) || forgotten.contains(pair.second); });
}

// An exact match is settled first, so a full list still accepts new values for a device it holds.
// Only then do clashes decide between appending, marking and rebuilding.
ListChange CDeviceList::JudgeLocked(const Device_Description& device,
                                    std::vector<ConflictPair>& fresh) const
{
    if (const std::int32_t index = IndexOfLocked(device.ipaddr, device.macaddr); index >= 0)
        return m_Entries[static_cast<std::size_t>(index)] == device ? ListChange::Known
                                                                    : ListChange::Changed;
    // Not final for a new conflict: a rebuild may free room, so that case is measured by its
    // survivors below.
    const bool full = m_Entries.size() >= m_nMaxEntries;
    const std::vector<std::size_t> partners = PartnersLocked(device.ipaddr, device.macaddr);
    if (partners.empty())
        return full ? ListChange::Full : ListChange::Appended;
    const DeviceIdentity reply{device.ipaddr, device.macaddr};
    for (const std::size_t partner : partners)
    {
        DeviceIdentity listed{m_Entries[partner].ipaddr, m_Entries[partner].macaddr};
        // Ordering the two halves makes the pair the same whichever device replied first, so the
        // set finds it from either side.
        ConflictPair pair = listed < reply ? ConflictPair{std::move(listed), reply}
                                           : ConflictPair{reply, std::move(listed)};
        if (!m_KnownConflicts.contains(pair))
            fresh.push_back(std::move(pair));
    }
    if (fresh.empty())
        return full ? ListChange::Full : ListChange::Marked;
    // A flood of made-up conflicts is remembered up to the list's own cap, then turned away;
    // so is a device that would find no room even after the rebuild.
    if (m_KnownConflicts.size() + fresh.size() > m_nMaxEntries)
        return ListChange::Full;
    // These are exactly the entries a rebuild would keep. With a cap of 3, two of them leave room
    // for the reply, while three turn it away.
    const auto answered = std::count(m_AnsweredCycle.begin(), m_AnsweredCycle.end(), m_nCycle);
    if (static_cast<std::size_t>(answered) >= m_nMaxEntries)
        return ListChange::Full;
    return ListChange::Rebuilt;
}

// Positions shift when an entry goes, so both indexes are built anew rather than patched. When
// every entry is kept, nothing is touched.
template <class Keep> void CDeviceList::KeepLocked(Keep keep)
{
    std::vector<std::size_t> kept;
    for (std::size_t index = 0; index < m_Entries.size(); ++index)
        if (keep(index))
            kept.push_back(index);
    if (kept.size() == m_Entries.size())
        return;
    // Built aside and swapped in, so that a throw leaves the list as it was.
    std::vector<Device_Description> entries;
    std::vector<std::uint32_t> answered;
    std::unordered_multimap<std::uint32_t, std::size_t> byAddress;
    std::unordered_multimap<std::string, std::size_t> byMac;
    entries.reserve(kept.size());
    answered.reserve(kept.size());
    for (const std::size_t index : kept)
    {
        // entries.size() is the position this entry is about to take: keeping old positions 0 and
        // 2 indexes them as 0 and 1. Both emplace calls must therefore come before the push_back.
        byAddress.emplace(m_Entries[index].ipaddr, entries.size());
        byMac.emplace(m_Entries[index].macaddr, entries.size());
        answered.push_back(m_AnsweredCycle[index]);
        entries.push_back(m_Entries[index]);
    }
    m_Entries.swap(entries);
    m_AnsweredCycle.swap(answered);
    m_ByAddress.swap(byAddress);
    m_ByMac.swap(byMac);
}

void CDeviceList::AppendLocked(const Device_Description& device)
{
    // A new entry needs headroom; short of it, the list stays as it is.
    m_Headroom.BeforeGrowth();
    // Each step is undone if a later one throws; the undoing itself throws nothing.
    const std::size_t index = m_Entries.size();
    // Outside the try because a push_back that throws leaves the vector unchanged, with nothing to
    // undo.
    m_Entries.push_back(device);
    try
    {
        m_AnsweredCycle.push_back(m_nCycle);
        // The iterator is kept so that the undo erases this one element; erasing by address would
        // also remove the partners that share it.
        const auto byAddress = m_ByAddress.emplace(device.ipaddr, index);
        try
        {
            m_ByMac.emplace(device.macaddr, index);
        }
        catch (...)
        {
            m_ByAddress.erase(byAddress);
            throw;
        }
    }
    catch (...)
    {
        // Right whether or not the stamp went in: the size returns to index, or already is index.
        m_AnsweredCycle.resize(index);
        m_Entries.pop_back();
        throw;
    }
}

// At most one entry can match, since a device is appended only when this search finds none. MAC
// texts are compared character by character.
std::int32_t CDeviceList::IndexOfLocked(std::uint32_t ipaddr, const std::string& macaddr) const
{
    const auto [first, last] = m_ByAddress.equal_range(ipaddr);
    for (auto it = first; it != last; ++it)
        if (m_Entries[it->second].macaddr == macaddr)
            return static_cast<std::int32_t>(it->second);
    return -1;
}

// The passes cannot return the same entry twice: the first takes equal addresses, the second only
// different ones. With (A, m1), (B, m2), (A, m3) listed, a reply (A, m2) gets 0 and 2 from the
// first and 1 from the second, sorted to 0, 1, 2.
std::vector<std::size_t> CDeviceList::PartnersLocked(std::uint32_t ipaddr,
                                                     const std::string& macaddr) const
{
    std::vector<std::size_t> partners;
    const auto [addressFirst, addressLast] = m_ByAddress.equal_range(ipaddr);
    for (auto it = addressFirst; it != addressLast; ++it)
        if (m_Entries[it->second].macaddr != macaddr)
            partners.push_back(it->second);
    const auto [macFirst, macLast] = m_ByMac.equal_range(macaddr);
    for (auto it = macFirst; it != macLast; ++it)
        if (m_Entries[it->second].ipaddr != ipaddr)
            partners.push_back(it->second);
    std::sort(partners.begin(), partners.end());
    return partners;
}

// Conflicts are worked out from the entries listed now, not from m_KnownConflicts, so a mark
// disappears once its partner has left.
ListedDevice CDeviceList::ListedLocked(std::size_t index) const
{
    ListedDevice listed{m_Entries[index], {}, m_HostNetworks.Contains(m_Entries[index]), true, {}};
    const Device_Description& device = listed.device;
    for (const std::size_t partner : PartnersLocked(device.ipaddr, device.macaddr))
    {
        const Device_Description& other = m_Entries[partner];
        listed.conflicts.push_back({other.ipaddr, other.macaddr, other.ipaddr == device.ipaddr});
    }
    return listed;
}

// The cycle number runs on; the stamps compared with it go with their entries.
void CDeviceList::Clear()
{
    std::lock_guard lock(m_Lock);
    m_Entries.clear();
    m_AnsweredCycle.clear();
    m_ByAddress.clear();
    m_ByMac.clear();
    m_KnownConflicts.clear();
    m_HostNetworks = CHostNetworks();
}

void CDeviceList::SetHostNetworks(CHostNetworks networks)
{
    std::lock_guard lock(m_Lock);
    m_HostNetworks = std::move(networks);
}

CHostNetworks CDeviceList::HostNetworks() const
{
    std::lock_guard lock(m_Lock);
    return m_HostNetworks;
}

std::size_t CDeviceList::Size() const
{
    std::lock_guard lock(m_Lock);
    return m_Entries.size();
}

bool CDeviceList::CopyEntry(std::int32_t index, Device_Description& entry) const
{
    std::lock_guard lock(m_Lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_Entries.size())
        return false;
    entry = m_Entries[static_cast<std::size_t>(index)];
    return true;
}

bool CDeviceList::CopyListed(std::int32_t index, ListedDevice& listed) const
{
    std::lock_guard lock(m_Lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_Entries.size())
        return false;
    listed = ListedLocked(static_cast<std::size_t>(index));
    return true;
}

std::int32_t CDeviceList::IndexOf(std::uint32_t ipaddr, const std::string& macaddr) const
{
    std::lock_guard lock(m_Lock);
    return IndexOfLocked(ipaddr, macaddr);
}

// A position holds only until a rebuild, Forget or Clear moves the entries. The identity outlasts
// that, and CopyDevice finds the device again by it.
std::optional<DeviceIdentity> CDeviceList::IdentityOf(std::int32_t index) const
{
    std::lock_guard lock(m_Lock);
    if (index < 0 || static_cast<std::size_t>(index) >= m_Entries.size())
        return std::nullopt;
    const Device_Description& entry = m_Entries[static_cast<std::size_t>(index)];
    return DeviceIdentity{entry.ipaddr, entry.macaddr};
}

bool CDeviceList::CopyDevice(const DeviceIdentity& device, Device_Description& entry) const
{
    std::lock_guard lock(m_Lock);
    const std::int32_t index = IndexOfLocked(device.first, device.second);
    if (index < 0)
        return false;
    entry = m_Entries[static_cast<std::size_t>(index)];
    return true;
}

std::vector<Device_Description> CDeviceList::Snapshot() const
{
    std::lock_guard lock(m_Lock);
    return m_Entries;
}

// One lock spans the whole pass, so all conflicts and positions belong to the same state of the
// list. Calling CopyListed here would lock twice.
std::vector<ListedDevice> CDeviceList::SnapshotListed() const
{
    std::lock_guard lock(m_Lock);
    std::vector<ListedDevice> listed;
    listed.reserve(m_Entries.size());
    for (std::size_t index = 0; index < m_Entries.size(); ++index)
        listed.push_back(ListedLocked(index));
    return listed;
}

std::string DeviceLine(const Device_Description& device)
{
    std::string line;
    // The 3 is the length of the separator, a colon and two spaces.
    line.reserve(device.type.size() + 3 + device.desc.size());
    line.append(device.type).append(":  ").append(device.desc);
    return line;
}

std::string FormatAddress(std::uint32_t address)
{
    std::array<char, 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%u.%u.%u.%u", (address >> 24) & 0xFFu,
                  (address >> 16) & 0xFFu, (address >> 8) & 0xFFu, address & 0xFFu);
    return buffer.data();
}
