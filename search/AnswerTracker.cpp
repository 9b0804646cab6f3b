#include "search/AnswerTracker.h"

#include <algorithm>
#include <utility>

CAnswerTracker::CAnswerTracker(std::size_t maxDevices, AnswerClocks clocks, int silentAfter)
    : m_nMaxDevices(std::max<std::size_t>(maxDevices, 1)), m_Clocks(std::move(clocks)),
      m_nSilentAfter(std::max(silentAfter, 1))
{
}

std::chrono::steady_clock::time_point CAnswerTracker::SteadyNow() const
{
    return m_Clocks.steady ? m_Clocks.steady() : std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point CAnswerTracker::WallNow() const
{
    return m_Clocks.wall ? m_Clocks.wall() : std::chrono::system_clock::now();
}

void CAnswerTracker::OnRequestSent(std::uint32_t destination)
{
    std::lock_guard lock(m_Lock);
    m_bRequestOpen = true;
    ++m_nRequest;
    m_dwDestination = destination;
}

std::optional<AnswerChange> CAnswerTracker::OnReply(const Device_Description& device)
{
    const auto steady = SteadyNow();
    const auto wall = WallNow();
    std::lock_guard lock(m_Lock);
    auto found = m_Entries.find(CIdentityOrder::View(device.ipaddr, device.macaddr));
    if (found == m_Entries.end())
    {
        if (m_Entries.size() >= m_nMaxDevices)
            return std::nullopt;
        found = m_Entries.emplace(DeviceIdentity(device.ipaddr, device.macaddr), Entry{}).first;
        found->second.order = m_nNextOrder++;
    }
    Entry& entry = found->second;
    if (m_bRequestOpen)
    {
        entry.destinations.insert(m_dwDestination);
        entry.lastRequest = m_nRequest;
    }
    AnswerRecord& record = entry.record;
    std::optional<AnswerChange> change;
    if (record.resetSent)
    {
        change = AnswerChange{
            AnswerChangeKind::BackFromReset, found->first, {}, steady - record.resetSentSteady};
        record.resetSent.reset();
    }
    else if (!record.answering)
        change = AnswerChange{AnswerChangeKind::Answering, found->first, {}, {}};
    record.answering = true;
    record.unanswered = 0;
    record.lastAnswerSteady = steady;
    record.lastAnswer = wall;
    if (change)
        change->record = record;
    return change;
}

std::vector<AnswerChange> CAnswerTracker::OnRequestEnded(bool answerable)
{
    std::lock_guard lock(m_Lock);
    std::vector<std::pair<std::uint64_t, AnswerChange>> silent;
    if (m_bRequestOpen && answerable)
    {
        for (auto& [identity, entry] : m_Entries)
        {
            if (entry.lastRequest == m_nRequest || !entry.destinations.contains(m_dwDestination))
                continue;
            AnswerRecord& record = entry.record;
            ++record.unanswered;
            if (record.answering && record.unanswered >= m_nSilentAfter)
            {
                record.answering = false;
                silent.emplace_back(entry.order,
                                    AnswerChange{AnswerChangeKind::Silent, identity, record, {}});
            }
        }
    }
    m_bRequestOpen = false;
    std::sort(silent.begin(), silent.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AnswerChange> changes;
    changes.reserve(silent.size());
    for (auto& one : silent)
        changes.push_back(std::move(one.second));
    return changes;
}

std::vector<DeviceIdentity> CAnswerTracker::OnResetSent(const std::string& mac)
{
    const auto steady = SteadyNow();
    const auto wall = WallNow();
    std::lock_guard lock(m_Lock);
    std::vector<DeviceIdentity> marked;
    for (auto& [identity, entry] : m_Entries)
    {
        if (identity.second != mac)
            continue;
        entry.record.resetSent = wall;
        entry.record.resetSentSteady = steady;
        marked.push_back(identity);
    }
    return marked;
}

std::optional<AnswerRecord> CAnswerTracker::Record(std::uint32_t ipaddr,
                                                   const std::string& macaddr) const
{
    std::lock_guard lock(m_Lock);
    const auto found = m_Entries.find(CIdentityOrder::View(ipaddr, macaddr));
    if (found == m_Entries.end())
        return std::nullopt;
    return found->second.record;
}

void CAnswerTracker::Forget(const DeviceIdentity& device)
{
    std::lock_guard lock(m_Lock);
    m_Entries.erase(device);
}

void CAnswerTracker::Clear()
{
    std::lock_guard lock(m_Lock);
    m_Entries.clear();
    m_bRequestOpen = false;
}

std::size_t CAnswerTracker::Size() const
{
    std::lock_guard lock(m_Lock);
    return m_Entries.size();
}
