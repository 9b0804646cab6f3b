#pragma once

#include "discovery/DeviceDescription.h"
#include "search/HostNetworks.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

constexpr std::int32_t ADD_CONFLICT = 0;
constexpr std::int32_t ADD_APPENDED = 1;
constexpr std::int32_t ADD_KNOWN = 2;
// A new device that would take the list past its cap: it is not listed.
constexpr std::int32_t ADD_LIST_FULL = 3;
// A device of a known conflict, appended beside its listed partners: their lines change too.
constexpr std::int32_t ADD_APPENDED_MARKED = 4;
// A conflict not met before in this search: the list now holds the devices that answered in
// this cycle, in the order found, and this one.
constexpr std::int32_t ADD_REBUILT = 5;

// Untrusted datagrams must not grow the list without bound. Far above any real site, which
// counts its encoders in hundreds; a flood of made-up devices stops here.
constexpr std::size_t MAX_LISTED_DEVICES = 65536;

// A listed device that shares its address or its MAC text with another listed device.
struct DeviceConflict
{
    std::uint32_t ipaddr = 0;
    std::string macaddr;
    bool sameAddress = false; // else the same MAC text under another address

    bool operator==(const DeviceConflict&) const = default;
};

// A listed device with what the list knows of it beside its reply.
struct ListedDevice
{
    Device_Description device;
    std::vector<DeviceConflict> conflicts; // its listed partners, in list order
    bool onLocalNetwork = true;
};

// The devices that have answered, in the order found. A device is its address with its MAC
// text. Two devices that disagree (one address, two MAC texts; or one MAC text, two
// addresses) are a conflict: the first time a search meets one, the entries that have not
// answered in the current cycle go (so a device that moved leaves no stale entry), and from
// then on both devices are listed. No other device is ever hidden by it.
// Thread-safe: the search worker writes; any thread reads by copying.
class CDeviceList
{
public:
    // `maxEntries` below 1 counts as 1: the first device of an empty list is always listed.
    // It bounds the conflicts remembered as well.
    explicit CDeviceList(std::size_t maxEntries = MAX_LISTED_DEVICES);

    // The first-reply rule alone, with nothing remembered: ADD_APPENDED (a copy of `device`
    // is now the last entry), ADD_KNOWN (same address and MAC text as a listed device) or
    // ADD_CONFLICT (a listed device has this address with another MAC text, or this MAC text
    // with another address; nothing changes). At the cap a device that would be appended
    // gives ADD_LIST_FULL instead.
    std::int32_t Merge(const Device_Description& device);
    std::int32_t Merge(Device_Description&& device);

    // The search's rule, cycle by cycle. BeginCycle starts the next cycle. MergeReply gives
    // ADD_KNOWN, ADD_APPENDED, ADD_APPENDED_MARKED, ADD_REBUILT, or ADD_LIST_FULL (the list or
    // the remembered conflicts are at the cap; nothing changes). PlanReply says what
    // MergeReply would give, changing nothing, so the writer can ready the window first.
    void BeginCycle();
    std::int32_t PlanReply(const Device_Description& device) const;
    std::int32_t MergeReply(const Device_Description& device);

    // Empties the list and forgets every conflict and the computer's networks.
    void Clear();
    void SetHostNetworks(CHostNetworks networks);
    CHostNetworks HostNetworks() const;

    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    std::size_t MaxEntries() const { return m_nMaxEntries; }
    std::size_t KnownConflictCount() const;
    // Copies entry `index` into `entry`; false, with nothing read, when there is no such entry.
    bool CopyEntry(std::int32_t index, Device_Description& entry) const;
    bool CopyListed(std::int32_t index, ListedDevice& listed) const;
    // The index of the entry with this address and MAC text, or -1.
    std::int32_t IndexOf(std::uint32_t ipaddr, const std::string& macaddr) const;
    std::vector<Device_Description> Snapshot() const;
    std::vector<ListedDevice> SnapshotListed() const;

private:
    using Identity = std::pair<std::uint32_t, std::string>;
    using ConflictPair = std::pair<Identity, Identity>; // the lesser identity first

    template <class Device> std::int32_t MergeAs(Device&& device);
    // The outcome MergeReply would have; `fresh` gets the conflicts it would remember.
    std::int32_t JudgeLocked(const Device_Description& device,
                             std::vector<ConflictPair>& fresh) const;
    std::int32_t IndexOfLocked(std::uint32_t ipaddr, const std::string& macaddr) const;
    std::vector<std::size_t> PartnersLocked(std::uint32_t ipaddr, const std::string& macaddr) const;
    ListedDevice ListedLocked(std::size_t index) const;
    void AppendLocked(const Device_Description& device);
    void KeepAnsweredLocked();

    const std::size_t m_nMaxEntries;
    mutable std::mutex m_Lock;
    std::vector<Device_Description> m_Entries;
    std::vector<std::uint32_t> m_AnsweredCycle; // per entry: the last cycle it answered in
    std::unordered_multimap<std::uint32_t, std::size_t> m_ByAddress;
    std::unordered_multimap<std::string, std::size_t> m_ByMac;
    std::set<ConflictPair> m_KnownConflicts;
    std::uint32_t m_nCycle = 0;
    CHostNetworks m_HostNetworks;
};

std::int32_t AddDevice(CDeviceList& list, Device_Description device);

// The line of a device in list box 1000: its type, ":  " and its description.
std::string DeviceLine(const Device_Description& device);

// The details caption of the shown device: this, then its description.
constexpr const char* DETAILS_CAPTION_PREFIX = "Device Details:  ";

// "%u.%u.%u.%u", most significant byte first.
std::string FormatAddress(std::uint32_t address);
