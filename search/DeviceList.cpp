#include "search/DeviceList.h"

#include <array>
#include <cstdio>
#include <utility>

CDeviceList::CDeviceList(std::size_t maxEntries) : m_nMaxEntries(maxEntries > 0 ? maxEntries : 1) {}

template <class Device> std::int32_t CDeviceList::MergeAs(Device&& device)
{
    std::lock_guard lock(m_Lock);
    // No two entries share an address or a MAC text, so at most one entry shares each with
    // `device`. Of those, the one earlier in the list decides: the same entry sharing both
    // means this very device; any other sharing is a conflict, whichever entry came first.
    const auto byAddress = m_ByAddress.find(device.ipaddr);
    const auto byMac = m_ByMac.find(device.macaddr);
    const bool sharesAddress = byAddress != m_ByAddress.end();
    const bool sharesMac = byMac != m_ByMac.end();
    if (!sharesAddress && !sharesMac)
    {
        if (m_Entries.size() >= m_nMaxEntries)
            return ADD_LIST_FULL;
        const std::size_t index = m_Entries.size();
        m_ByAddress.emplace(device.ipaddr, index);
        m_ByMac.emplace(device.macaddr, index);
        m_Entries.push_back(std::forward<Device>(device));
        return ADD_APPENDED;
    }
    if (sharesAddress && sharesMac && byAddress->second == byMac->second)
        return ADD_KNOWN;
    return ADD_CONFLICT;
}

std::int32_t CDeviceList::Merge(const Device_Description& device)
{
    return MergeAs(device);
}

std::int32_t CDeviceList::Merge(Device_Description&& device)
{
    return MergeAs(std::move(device));
}

void CDeviceList::Clear()
{
    std::lock_guard lock(m_Lock);
    m_Entries.clear();
    m_ByAddress.clear();
    m_ByMac.clear();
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

std::vector<Device_Description> CDeviceList::Snapshot() const
{
    std::lock_guard lock(m_Lock);
    return m_Entries;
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
