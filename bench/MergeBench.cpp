// What one reply costs the search: reading its text into the record and merging the record
// into the device list as the search loop does, for lists of 100 to 10,000 devices: a device
// already listed (the steady state, every cycle), a new device joining, and a new device that
// conflicts with a listed one; the merge alone, the replies read beforehand; and a listed device
// whose values changed, with its line rewritten through the window operations.

#include "discovery/ReplyParser.h"
#include "search/AnswerTracker.h"
#include "search/DeviceList.h"
#include "search/DeviceListView.h"
#include "search/WindowOperations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string Reply(std::uint32_t n, std::uint32_t address)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "<ipaddr>%08x</ipaddr><netmask>ffffff00</netmask><gateway>0a000001</gateway>"
                  "<iptype>1</iptype><macaddr>02:1a:%02x:%02x:%02x:%02x</macaddr>"
                  "<desc>Press line %u</desc><type>TSQ</type><sn>A17-%06u</sn>",
                  address, (n >> 24) & 0xFF, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF, n, n);
    return text;
}

std::vector<std::string> Replies(std::uint32_t first, std::uint32_t count)
{
    std::vector<std::string> replies;
    replies.reserve(count);
    for (std::uint32_t n = first; n < first + count; ++n)
        replies.push_back(Reply(n, 0x0A000000u + n));
    return replies;
}

// The search's own call: with a mirror to tell before a rewrite, so the plan is made first.
ListChange Merge(CDeviceList& list, const Device_Description& record)
{
    return list.MergeReply(record, [] {});
}

void Fill(CDeviceList& list, const std::vector<std::string>& replies)
{
    list.Clear();
    list.BeginCycle();
    Device_Description record;
    for (const auto& reply : replies)
    {
        ParseReply(reply, record);
        Merge(list, record);
    }
}

// `merge(i)` for arriving reply i, one after another and round again, into a list of `listed`.
// `refill`: the merges change the list, so it is filled back off the clock after each round.
template <class MergeOne>
void MergeRounds(benchmark::State& state, const std::vector<std::string>& listed,
                 std::size_t arriving, bool refill, MergeOne merge)
{
    CDeviceList list;
    Fill(list, listed);
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(merge(list, i));
        if (++i == arriving)
        {
            i = 0;
            if (refill)
            {
                state.PauseTiming();
                Fill(list, listed);
                state.ResumeTiming();
            }
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Each reply read, then merged, on the clock.
void ParseAndMerge(benchmark::State& state, const std::vector<std::string>& listed,
                   const std::vector<std::string>& arriving, bool refill)
{
    Device_Description record;
    MergeRounds(state, listed, arriving.size(), refill,
                [&](CDeviceList& list, std::size_t i)
                {
                    ParseReply(arriving[i], record);
                    return Merge(list, record);
                });
}

// Every listed device answering again: the search's steady state.
void BM_ParseAndMergeKnown(benchmark::State& state)
{
    const auto replies = Replies(0, static_cast<std::uint32_t>(state.range(0)));
    ParseAndMerge(state, replies, replies, false);
}

// New devices joining a list of the given size, one after another (the list is filled back to
// its size off the clock). `conflicting`: each takes the address of a listed device, so each
// is a conflict met for the first time and the list is rebuilt around it.
void MergeJoining(benchmark::State& state, bool conflicting)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::string> joining;
    for (std::uint32_t n = count; n < count + 1024; ++n)
        joining.push_back(Reply(n, conflicting ? 0x0A000000u + n % count : 0x0A000000u + n));
    ParseAndMerge(state, Replies(0, count), joining, true);
}

void BM_ParseAndMergeNew(benchmark::State& state)
{
    MergeJoining(state, false);
}

void BM_ParseAndMergeNewConflict(benchmark::State& state)
{
    MergeJoining(state, true);
}

// The merge alone, the replies read beforehand: what the list itself costs a reply.
void MergeOnly(benchmark::State& state, const std::vector<std::string>& listed,
               const std::vector<std::string>& arriving, bool refill)
{
    std::vector<Device_Description> records(arriving.size());
    for (std::size_t n = 0; n < arriving.size(); ++n)
        ParseReply(arriving[n], records[n]);
    MergeRounds(state, listed, records.size(), refill,
                [&](CDeviceList& list, std::size_t i) { return Merge(list, records[i]); });
}

void BM_MergeKnown(benchmark::State& state)
{
    const auto replies = Replies(0, static_cast<std::uint32_t>(state.range(0)));
    MergeOnly(state, replies, replies, false);
}

void BM_MergeNew(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    MergeOnly(state, Replies(0, count), Replies(count, 1024), true);
}

void BM_ParseOnly(benchmark::State& state)
{
    const auto replies = Replies(0, 1024);
    Device_Description record;
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ParseReply(replies[i], record));
        i = (i + 1) & 1023;
    }
    state.SetItemsProcessed(state.iterations());
}
// A window that draws nothing and has no line selected: what is left is the core's own cost.
class CNullWindow final : public CWindowOperations
{
public:
    void Apply(CWindowCall& call) override
    {
        if (call.kind == CWindowCall::Kind::GetSelectedDeviceLine)
            call.nResult = -1;
    }
};

// One listed device's new values, round the list: the merge, the line composed with its marks
// and tooltip, and its rewrite in place. Each device changes its description at each visit.
void BM_ChangedLine(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    CDeviceList list;
    CNullWindow window;
    CAnswerTracker answers;
    CDeviceListView view(list, answers, window);
    std::vector<Device_Description> records[2];
    Device_Description record;
    for (const auto& reply : Replies(0, count))
    {
        ParseReply(reply, record);
        records[0].push_back(record);
        record.desc += " (edited)";
        records[1].push_back(record);
    }
    list.BeginCycle();
    for (const auto& listed : records[0])
        view.ListDevice(listed);
    std::size_t i = 0;
    int round = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(view.ListDevice(records[round][i]));
        if (++i == count)
        {
            i = 0;
            round ^= 1;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_ParseOnly);
BENCHMARK(BM_ParseAndMergeKnown)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParseAndMergeNew)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MergeKnown)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MergeNew)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParseAndMergeNewConflict)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ChangedLine)->Arg(100)->Arg(10000);

BENCHMARK_MAIN();
