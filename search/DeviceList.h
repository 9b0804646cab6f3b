#pragma once

#include "discovery/DeviceDescription.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

constexpr std::int32_t ADD_CONFLICT = 0;
constexpr std::int32_t ADD_APPENDED = 1;
constexpr std::int32_t ADD_KNOWN = 2;
// A new device that would take the list past its cap: it is not listed.
constexpr std::int32_t ADD_LIST_FULL = 3;

// Untrusted datagrams must not grow the list without bound. Far above any real site, which
// counts its encoders in hundreds; a flood of made-up devices stops here.
constexpr std::size_t MAX_LISTED_DEVICES = 65536;

// The devices that have answered, in the order found. Entries are only appended, and the
// whole list is emptied at once. No two entries share an address or a MAC text, so an index
// by each finds the one entry a merge depends on in constant time.
// Thread-safe: the search worker writes; any thread reads by copying.
class CDeviceList
{
public:
    // `maxEntries` below 1 counts as 1: the first device of an empty list is always listed.
    explicit CDeviceList(std::size_t maxEntries = MAX_LISTED_DEVICES);

    // The merge rule: ADD_APPENDED (a copy of `device` is now the last entry), ADD_KNOWN
    // (same address and MAC text as a listed device) or ADD_CONFLICT (a listed device has this
    // address with another MAC text, or this MAC text with another address). At the cap a
    // device that would be appended gives ADD_LIST_FULL instead and the list stays as it is;
    // known devices and conflicts are judged as below the cap.
    std::int32_t Merge(const Device_Description& device);
    std::int32_t Merge(Device_Description&& device);
    void Clear();

    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    std::size_t MaxEntries() const { return m_nMaxEntries; }
    // Copies entry `index` into `entry`; false, with nothing read, when there is no such entry.
    bool CopyEntry(std::int32_t index, Device_Description& entry) const;
    std::vector<Device_Description> Snapshot() const;

private:
    template <class Device> std::int32_t MergeAs(Device&& device);

    const std::size_t m_nMaxEntries;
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
