#pragma once

#include "discovery/DeviceDescription.h"
#include "search/AnswerTracker.h"
#include "search/DeviceList.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

enum class WatchEventKind
{
    Appeared, // answered for the first time
    Changed,  // answered with other values than last time
    Vanished, // missed the given number of rounds in a row
    Returned, // answered again after it vanished
    Conflict  // shares its address or its MAC text with another answering device
};

const char* WatchEventName(WatchEventKind kind);

struct WatchEvent
{
    WatchEventKind kind = WatchEventKind::Appeared;
    Device_Description device; // as it answered last
    // Changed: the values before, and the columns (search's JSON names) that differ.
    Device_Description previous;
    std::vector<const char*> changes;
    // Conflict: the device it clashes with.
    std::optional<Device_Description> other;
    // What the watch knows of the device beside its reply, as the search's list says it: the
    // answering devices it conflicts with, and whether it is on this computer's networks.
    std::vector<DeviceConflict> conflictsWith;
    bool onLocalNetwork = true;
    // Whether it answers, and when it last did.
    bool answering = true;
    std::optional<std::chrono::system_clock::time_point> lastAnswer;
};

// The columns of `before` and `after` that differ, besides the address and the MAC text that
// tell devices apart, in the order of search's JSON.
std::vector<const char*> ChangedColumns(const Device_Description& before,
                                        const Device_Description& after);

// Turns each round's replies into events; whether a device answers is the answer tracker's
// rule, a round counting as one request (it asks every destination of the mode, and a device
// that answers none of them has missed it). Devices are told apart as the device list tells
// them apart, by address and MAC text; a device that comes and goes keeps its one entry, and
// no more than `maxDevices` are followed: at the cap the device vanished longest ago is
// forgotten for a new one, and without such a device the new one is turned away. The
// answering devices are kept in a device list too, which finds their conflicts: a device that
// joins it beside partners is a conflict with each, said once until one of them vanishes.
// Not thread-safe: one caller at a time.
class CWatchTracker
{
public:
    explicit CWatchTracker(int missedRounds, std::size_t maxDevices = MAX_LISTED_DEVICES);

    // Whether a device is on one of this computer's networks; unset, every device is.
    using NetworkTest = std::function<bool(const Device_Description&)>;
    void SetLocalNetworkTest(NetworkTest test) { m_OnLocalNetwork = std::move(test); }

    void BeginRound();
    // Appends the events of one reply to `events`, in the order they happened.
    void OnReply(const Device_Description& device, std::vector<WatchEvent>& events);
    // Appends the round's vanished devices. A round whose requests all failed to go out could
    // not be answered, and counts as missed by nobody.
    void EndRound(bool requestWentOut, std::vector<WatchEvent>& events);

    std::int64_t Rounds() const { return m_nRound; }
    std::size_t Answering() const { return m_nAnswering; }
    std::size_t VanishedCount() const { return m_VanishedOrder.size(); }
    std::size_t Size() const { return m_Identities.size(); }
    // A new device found the cap this round, with no vanished device to forget.
    bool TurnedAwayThisRound() const { return m_bTurnedAway; }

private:
    struct Entry
    {
        bool used = false; // a free slot is not
        Device_Description device;
        bool vanished = false; // as the answer tracker last said
        std::uint64_t vanishedOrder = 0;
    };
    using Slot = std::uint32_t;

    static std::string Identity(std::uint32_t ipaddr, const std::string& macaddr);
    std::optional<Slot> Admit(const Device_Description& device);
    void Forget(Slot slot);
    // Lists the device among the answering ones, if it is not listed yet, with an event for
    // each partner it finds there.
    void Join(Slot slot, std::vector<WatchEvent>& events);
    // An event of the device in `slot`, with its partners and its network.
    WatchEvent Event(WatchEventKind kind, Slot slot) const;

    NetworkTest m_OnLocalNetwork;
    const int m_nMissedRounds;
    const std::size_t m_nMaxDevices;
    std::int64_t m_nRound = 0;
    std::size_t m_nAnswering = 0;
    bool m_bTurnedAway = false;
    std::uint64_t m_nNextVanishedOrder = 0;

    std::vector<Entry> m_Entries;
    std::vector<Slot> m_FreeSlots;
    std::unordered_map<std::string, Slot> m_Identities;
    // The devices answering now, vanished ones left out; it never begins a cycle, so a
    // conflict drops none of them.
    CDeviceList m_Answering;
    CAnswerTracker m_Answers;
    // Vanished devices, the longest gone first.
    std::map<std::uint64_t, Slot> m_VanishedOrder;
};
