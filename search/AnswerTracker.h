#pragma once

#include "discovery/DeviceDescription.h"
#include "search/DeviceList.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A device that has not answered this many requests in a row, each sent to a destination it
// answered before, is silent: one lost reply marks nothing.
constexpr int SILENT_AFTER_UNANSWERED_REQUESTS = 3;

// The tracker's clocks: steady time for how long, wall-clock time for the words. Tests pass
// their own; unset, the system's.
struct AnswerClocks
{
    std::function<std::chrono::steady_clock::time_point()> steady;
    std::function<std::chrono::system_clock::time_point()> wall;
};

// What the tracker knows of one device.
struct AnswerRecord
{
    bool answering = true;
    std::chrono::steady_clock::time_point lastAnswerSteady;
    std::chrono::system_clock::time_point lastAnswer;
    // Requests sent to destinations it answered before, unanswered since its last reply.
    int unanswered = 0;
    // A reset was sent to its MAC text since its last reply.
    std::optional<std::chrono::system_clock::time_point> resetSent;
    std::chrono::steady_clock::time_point resetSentSteady;
};

enum class AnswerChangeKind
{
    Silent,       // it has missed the requests that used to reach it
    Answering,    // it answers again after it was silent
    BackFromReset // it answers for the first time since a reset was sent to it
};

struct AnswerChange
{
    AnswerChangeKind kind = AnswerChangeKind::Silent;
    DeviceIdentity device;
    AnswerRecord record; // as it is after the change
    // BackFromReset: from the reset to this reply.
    std::chrono::steady_clock::duration afterReset{};
};

// Which devices answer the search's requests, and since when the others do not. A request is
// opened with the destination it went to; every reply until it ends is its answer. A device
// counts only the requests sent to destinations it has answered before, so a device that only
// the custom address reaches is not missed by the other destinations of the rotation.
// Thread-safe: the search worker writes; any thread reads by copying.
class CAnswerTracker
{
public:
    explicit CAnswerTracker(std::size_t maxDevices = MAX_LISTED_DEVICES, AnswerClocks clocks = {},
                            int silentAfter = SILENT_AFTER_UNANSWERED_REQUESTS);

    // A request went out to `destination`; a request still open is ended first, missing
    // nobody.
    void OnRequestSent(std::uint32_t destination);
    // A reply while a request is open (or none is: it then counts for no destination). The
    // change it makes, if any: its silence or its reset mark ends. A new device found the
    // tracker at its cap is not tracked, and counts as answering.
    std::optional<AnswerChange> OnReply(const Device_Description& device);
    // Ends the open request. `answerable` false (its replies could not be read): nobody missed
    // it. The devices that became silent, in the order they were first tracked.
    std::vector<AnswerChange> OnRequestEnded(bool answerable = true);
    // A reset was sent to the devices with this MAC text: each tracked one is marked until its
    // next reply. The devices marked.
    std::vector<DeviceIdentity> OnResetSent(const std::string& mac);

    std::optional<AnswerRecord> Record(std::uint32_t ipaddr, const std::string& macaddr) const;
    void Forget(const DeviceIdentity& device);
    void Clear();
    std::size_t Size() const;

private:
    struct Entry
    {
        AnswerRecord record;
        std::set<std::uint32_t> destinations; // that it answered
        std::uint64_t lastRequest = 0;        // the request it last answered
        std::uint64_t order = 0;              // when it was first tracked
    };

    // Address first, then MAC text. A reply is looked up by its own text, so that the
    // replies of a listed device cost no copy of it.
    struct CIdentityOrder
    {
        using is_transparent = void;
        using View = std::pair<std::uint32_t, std::string_view>;
        static View Of(const DeviceIdentity& device) { return {device.first, device.second}; }
        static View Of(const View& device) { return device; }
        template <class A, class B> bool operator()(const A& a, const B& b) const
        {
            return Of(a) < Of(b);
        }
    };

    std::chrono::steady_clock::time_point SteadyNow() const;
    std::chrono::system_clock::time_point WallNow() const;

    const std::size_t m_nMaxDevices;
    const AnswerClocks m_Clocks;
    const int m_nSilentAfter;
    mutable std::mutex m_Lock;
    std::map<DeviceIdentity, Entry, CIdentityOrder> m_Entries;
    std::uint64_t m_nRequest = 0; // the open or the last request
    bool m_bRequestOpen = false;
    std::uint32_t m_dwDestination = 0;
    std::uint64_t m_nNextOrder = 0;
};
