#pragma once

#include "discovery/DeviceDescription.h"
#include "search/HostNetworks.h"
#include "search/MemoryHeadroom.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What one reply does to the device list.
enum class ListChange : std::int32_t
{
    Known, // this very device is listed (same address, same MAC text) as it is: nothing changes
    // This very device is listed with other values (a new description, netmask, ...): its entry
    // takes them in place, and only its line changes. Its conflicts stay as they were.
    Changed,
    Appended, // a new device, now the last entry; no other line changes
    // A device of a known conflict, appended beside its listed partners: their lines change too.
    Marked,
    // A conflict not met before in this search: the list now holds the devices that answered
    // in this cycle, in the order found, and this one.
    Rebuilt,
    // A new device that would take the list, or the conflicts it remembers, past its cap: it
    // is not listed and nothing changes.
    Full
};

// Marked and Rebuilt change lines already shown, not only the last one.
constexpr bool RewritesListedLines(ListChange change)
{
    return change == ListChange::Marked || change == ListChange::Rebuilt;
}

// A device as the list tells devices apart: its address and its MAC text.
using DeviceIdentity = std::pair<std::uint32_t, std::string>;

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
    // Whether it answers and when it last did, filled in by the owner of an answer tracker:
    // the list itself keeps no time.
    bool answering = true;
    std::optional<std::chrono::system_clock::time_point> lastAnswer;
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

    // The search's rule, cycle by cycle. BeginCycle starts the next cycle; a new conflict
    // drops the entries that have not answered since, so an owner that never begins a cycle
    // keeps them all and forgets devices itself. `beforeRewrite` runs before a change that
    // rewrites listed entries (RewritesListedLines), while the list still holds them and
    // outside its lock, so that a mirror can read the list and drop its lines first.
    void BeginCycle();
    ListChange MergeReply(const Device_Description& device,
                          const std::function<void()>& beforeRewrite = {});
    // Removes these devices and the conflicts remembered with them; the others keep their order.
    void Forget(const std::vector<DeviceIdentity>& devices);

    // Empties the list and forgets every conflict and the computer's networks.
    void Clear();
    void SetHostNetworks(CHostNetworks networks);
    CHostNetworks HostNetworks() const;

    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    std::size_t MaxEntries() const { return m_nMaxEntries; }
    // Copies entry `index` into `entry`; false, with nothing read, when there is no such entry.
    bool CopyEntry(std::int32_t index, Device_Description& entry) const;
    bool CopyListed(std::int32_t index, ListedDevice& listed) const;
    // The index of the entry with this address and MAC text, or -1.
    std::int32_t IndexOf(std::uint32_t ipaddr, const std::string& macaddr) const;
    // The device of entry `index`, named by its address and MAC text; nothing when there is no
    // such entry.
    std::optional<DeviceIdentity> IdentityOf(std::int32_t index) const;
    // Copies the entry of this device wherever it stands now; false, with nothing read, once it
    // has left the list.
    bool CopyDevice(const DeviceIdentity& device, Device_Description& entry) const;
    std::vector<Device_Description> Snapshot() const;
    std::vector<ListedDevice> SnapshotListed() const;

private:
    using ConflictPair = std::pair<DeviceIdentity, DeviceIdentity>; // the lesser identity first

    // The outcome MergeReply would have; `fresh` gets the conflicts it would remember.
    ListChange JudgeLocked(const Device_Description& device,
                           std::vector<ConflictPair>& fresh) const;
    std::int32_t IndexOfLocked(std::uint32_t ipaddr, const std::string& macaddr) const;
    std::vector<std::size_t> PartnersLocked(std::uint32_t ipaddr, const std::string& macaddr) const;
    ListedDevice ListedLocked(std::size_t index) const;
    // All or nothing: if anything throws, the entries and both indexes stay as they were.
    void AppendLocked(const Device_Description& device);
    // Keeps, in order, the entries for which `keep(index)` holds.
    template <class Keep> void KeepLocked(Keep keep);

    const std::size_t m_nMaxEntries;
    mutable std::mutex m_Lock;
    std::vector<Device_Description> m_Entries;
    std::vector<std::uint32_t> m_AnsweredCycle; // per entry: the last cycle it answered in
    std::unordered_multimap<std::uint32_t, std::size_t> m_ByAddress;
    std::unordered_multimap<std::string, std::size_t> m_ByMac;
    std::set<ConflictPair> m_KnownConflicts;
    std::uint32_t m_nCycle = 0;
    CHostNetworks m_HostNetworks;
    CMemoryHeadroom m_Headroom;
};

// The line of a device in list box 1000: its type, ":  " and its description.
std::string DeviceLine(const Device_Description& device);

// The details caption of the shown device: this, then its description.
constexpr const char* DETAILS_CAPTION_PREFIX = "Device Details:  ";

// "%u.%u.%u.%u", most significant byte first.
std::string FormatAddress(std::uint32_t address);
