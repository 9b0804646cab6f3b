#include "search/DeviceList.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

CDeviceList::CDeviceList(std::size_t maxEntries) : m_nMaxEntries(maxEntries > 0 ? maxEntries : 1) {}

template <class Device> std::int32_t CDeviceList::MergeAs(Device&& device)
{
    std::lock_guard lock(m_Lock);
    if (IndexOfLocked(device.ipaddr, device.macaddr) >= 0)
        return ADD_KNOWN;
    if (!PartnersLocked(device.ipaddr, device.macaddr).empty())
        return ADD_CONFLICT;
    if (m_Entries.size() >= m_nMaxEntries)
        return ADD_LIST_FULL;
    AppendLocked(std::forward<Device>(device));
    return ADD_APPENDED;
}

std::int32_t CDeviceList::Merge(const Device_Description& device)
{
    return MergeAs(device);
}

std::int32_t CDeviceList::Merge(Device_Description&& device)
{
    return MergeAs(std::move(device));
}

void CDeviceList::BeginCycle()
{
    std::lock_guard lock(m_Lock);
    ++m_nCycle;
}

std::int32_t CDeviceList::PlanReply(const Device_Description& device) const
{
    std::lock_guard lock(m_Lock);
    std::vector<ConflictPair> fresh;
    return JudgeLocked(device, fresh);
}

std::int32_t CDeviceList::MergeReply(const Device_Description& device)
{
    std::lock_guard lock(m_Lock);
    std::vector<ConflictPair> fresh;
    const std::int32_t result = JudgeLocked(device, fresh);
    switch (result)
    {
    case ADD_KNOWN:
        m_AnsweredCycle[static_cast<std::size_t>(IndexOfLocked(device.ipaddr, device.macaddr))] =
            m_nCycle;
        break;
    case ADD_APPENDED:
    case ADD_APPENDED_MARKED:
        AppendLocked(device);
        break;
    case ADD_REBUILT:
        m_KnownConflicts.insert(std::make_move_iterator(fresh.begin()),
                                std::make_move_iterator(fresh.end()));
        KeepAnsweredLocked();
        AppendLocked(device);
        break;
    default:
        break;
    }
    return result;
}

std::int32_t CDeviceList::JudgeLocked(const Device_Description& device,
                                      std::vector<ConflictPair>& fresh) const
{
    if (IndexOfLocked(device.ipaddr, device.macaddr) >= 0)
        return ADD_KNOWN;
    const bool full = m_Entries.size() >= m_nMaxEntries;
    const std::vector<std::size_t> partners = PartnersLocked(device.ipaddr, device.macaddr);
    if (partners.empty())
        return full ? ADD_LIST_FULL : ADD_APPENDED;
    const Identity reply{device.ipaddr, device.macaddr};
    for (const std::size_t partner : partners)
    {
        Identity listed{m_Entries[partner].ipaddr, m_Entries[partner].macaddr};
        ConflictPair pair = listed < reply ? ConflictPair{std::move(listed), reply}
                                           : ConflictPair{reply, std::move(listed)};
        if (!m_KnownConflicts.contains(pair))
            fresh.push_back(std::move(pair));
    }
    if (fresh.empty())
        return full ? ADD_LIST_FULL : ADD_APPENDED_MARKED;
    // A flood of made-up conflicts is remembered up to the list's own cap, then turned away;
    // so is a device that would find no room even after the rebuild.
    if (m_KnownConflicts.size() + fresh.size() > m_nMaxEntries)
        return ADD_LIST_FULL;
    const auto answered = std::count(m_AnsweredCycle.begin(), m_AnsweredCycle.end(), m_nCycle);
    if (static_cast<std::size_t>(answered) >= m_nMaxEntries)
        return ADD_LIST_FULL;
    return ADD_REBUILT;
}

void CDeviceList::KeepAnsweredLocked()
{
    std::vector<Device_Description> kept;
    for (std::size_t index = 0; index < m_Entries.size(); ++index)
        if (m_AnsweredCycle[index] == m_nCycle)
            kept.push_back(std::move(m_Entries[index]));
    m_Entries.clear();
    m_AnsweredCycle.clear();
    m_ByAddress.clear();
    m_ByMac.clear();
    for (auto& entry : kept)
        AppendLocked(std::move(entry));
}

void CDeviceList::AppendLocked(const Device_Description& device)
{
    const std::size_t index = m_Entries.size();
    m_ByAddress.emplace(device.ipaddr, index);
    m_ByMac.emplace(device.macaddr, index);
    m_Entries.push_back(device);
    m_AnsweredCycle.push_back(m_nCycle);
}

std::int32_t CDeviceList::IndexOfLocked(std::uint32_t ipaddr, const std::string& macaddr) const
{
    const auto [first, last] = m_ByAddress.equal_range(ipaddr);
    for (auto it = first; it != last; ++it)
        if (m_Entries[it->second].macaddr == macaddr)
            return static_cast<std::int32_t>(it->second);
    return -1;
}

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

ListedDevice CDeviceList::ListedLocked(std::size_t index) const
{
    ListedDevice listed{m_Entries[index], {}, m_HostNetworks.Contains(m_Entries[index])};
    const Device_Description& device = listed.device;
    for (const std::size_t partner : PartnersLocked(device.ipaddr, device.macaddr))
    {
        const Device_Description& other = m_Entries[partner];
        listed.conflicts.push_back({other.ipaddr, other.macaddr, other.ipaddr == device.ipaddr});
    }
    return listed;
}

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

std::size_t CDeviceList::KnownConflictCount() const
{
    std::lock_guard lock(m_Lock);
    return m_KnownConflicts.size();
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

std::vector<Device_Description> CDeviceList::Snapshot() const
{
    std::lock_guard lock(m_Lock);
    return m_Entries;
}

std::vector<ListedDevice> CDeviceList::SnapshotListed() const
{
    std::lock_guard lock(m_Lock);
    std::vector<ListedDevice> listed;
    listed.reserve(m_Entries.size());
    for (std::size_t index = 0; index < m_Entries.size(); ++index)
        listed.push_back(ListedLocked(index));
    return listed;
}

std::int32_t AddDevice(CDeviceList& list, Device_Description device)
{
    return list.Merge(std::move(device));
}

std::string DeviceLine(const Device_Description& device)
{
    std::string line;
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
