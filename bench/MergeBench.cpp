// What one reply costs the search worker: reading its text into the record and merging the
// record into the device list, for lists of 100 to 10,000 devices. The plain list walk is
// measured beside the indexed merge to show what the index saves.

#include "discovery/ReplyParser.h"
#include "search/DeviceList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string Reply(std::uint32_t n)
{
    char text[320];
    std::snprintf(text, sizeof text,
                  "<ipaddr>%08x</ipaddr><netmask>ffffff00</netmask><gateway>0a000001</gateway>"
                  "<iptype>1</iptype><macaddr>02:1a:%02x:%02x:%02x:%02x</macaddr>"
                  "<desc>Press line %u</desc><type>TSQ</type><sn>A17-%06u</sn>",
                  0x0A000000u + n, (n >> 24) & 0xFF, (n >> 16) & 0xFF, (n >> 8) & 0xFF, n & 0xFF, n,
                  n);
    return text;
}

std::vector<std::string> Replies(std::uint32_t first, std::uint32_t count)
{
    std::vector<std::string> replies;
    replies.reserve(count);
    for (std::uint32_t n = first; n < first + count; ++n)
        replies.push_back(Reply(n));
    return replies;
}

void Fill(CDeviceList& list, const std::vector<std::string>& replies)
{
    list.Clear();
    Device_Description record;
    for (const auto& reply : replies)
    {
        ParseReply(reply, record);
        list.Merge(record);
    }
}

// The list walk that the index replaces: the first entry sharing the address or MAC decides.
std::int32_t ScanMerge(std::vector<Device_Description>& list, const Device_Description& device)
{
    for (const auto& entry : list)
    {
        if (entry.ipaddr == device.ipaddr)
            return entry.macaddr == device.macaddr ? ADD_KNOWN : ADD_CONFLICT;
        if (entry.macaddr == device.macaddr)
            return ADD_CONFLICT;
    }
    list.push_back(device);
    return ADD_APPENDED;
}

// Every listed device answering again: the search's steady state.
void BM_ParseAndMergeKnown(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const auto replies = Replies(0, count);
    CDeviceList list;
    Fill(list, replies);
    Device_Description record;
    std::size_t i = 0;
    for (auto _ : state)
    {
        ParseReply(replies[i], record);
        benchmark::DoNotOptimize(list.Merge(record));
        i = i + 1 == replies.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// A new device joining a list of the given size (the list is topped back up off the clock).
void BM_ParseAndMergeNew(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const auto listed = Replies(0, count);
    const auto joining = Replies(count, 4096);
    CDeviceList list;
    Fill(list, listed);
    Device_Description record;
    std::size_t i = 0;
    for (auto _ : state)
    {
        ParseReply(joining[i], record);
        benchmark::DoNotOptimize(list.Merge(record));
        if (++i == joining.size())
        {
            state.PauseTiming();
            Fill(list, listed);
            i = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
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

void BM_MergeKnownIndexed(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const auto replies = Replies(0, count);
    CDeviceList list;
    Fill(list, replies);
    const auto records = list.Snapshot();
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(list.Merge(records[i]));
        i = i + 1 == records.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_MergeKnownPlainScan(benchmark::State& state)
{
    const auto count = static_cast<std::uint32_t>(state.range(0));
    CDeviceList indexed;
    Fill(indexed, Replies(0, count));
    std::vector<Device_Description> list = indexed.Snapshot();
    const auto records = list;
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(ScanMerge(list, records[i]));
        i = i + 1 == records.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_ParseOnly);
BENCHMARK(BM_ParseAndMergeKnown)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ParseAndMergeNew)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MergeKnownIndexed)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_MergeKnownPlainScan)->Arg(100)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
