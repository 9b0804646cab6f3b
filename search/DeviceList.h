#pragma once

#include "discovery/DeviceDescription.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

constexpr std::int32_t ADD_CONFLICT = 0;
constexpr std::int32_t ADD_APPENDED = 1;
constexpr std::int32_t ADD_KNOWN = 2;

// The devices that have answered, in the order found. Entries are only appended, and the
// whole list is emptied at once. No two entries share an address or a MAC text, so an index
// by each finds the one entry a merge depends on in constant time.
// Thread-safe: the search worker writes; any thread reads by copying.
class CDeviceList
{
public:
    // The merge rule: ADD_APPENDED (a copy of `device` is now the last entry), ADD_KNOWN
    // (same address and MAC text as a listed device) or ADD_CONFLICT (a listed device has this
    // address with another MAC text, or this MAC text with another address).
    std::int32_t Merge(const Device_Description& device);
    std::int32_t Merge(Device_Description&& device);
    void Clear();

    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    // Copies entry `index` into `entry`; false, with nothing read, when there is no such entry.
    bool CopyEntry(std::int32_t index, Device_Description& entry) const;
    std::vector<Device_Description> Snapshot() const;

private:
    template <class Device> std::int32_t MergeAs(Device&& device);

    mutable std::mutex m_Lock;
    std::vector<Device_Description> m_Entries;
    std::unordered_map<std::uint32_t, std::size_t> m_ByAddress;
    std::unordered_map<std::string, std::size_t> m_ByMac;
};

std::int32_t AddDevice(CDeviceList& list, Device_Description device);

// The line of a device in list box 1000: its type, ":  " and its description.
std::string DeviceLine(const Device_Description& device);

// The details caption of the shown device: this, then its description.
constexpr const char* DETAILS_CAPTION_PREFIX = "Device Details:  ";

// "%u.%u.%u.%u", most significant byte first.
std::string FormatAddress(std::uint32_t address);
