#include "search/AnswerTracker.h"
#include "MergeTesting.h"
#include "discovery/ReplyParser.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;

constexpr std::uint32_t STANDARD = 0xFFFFFFFF; // 255.255.255.255
constexpr std::uint32_t SUBNET = 0x0A0000FF;   // 10.0.0.255
constexpr std::uint32_t CUSTOM = 0x0A0101FF;   // 10.1.1.255

Device_Description Device(std::uint32_t last, const std::string& mac)
{
    Device_Description device;
    device.ipaddr = 0x0A000000 | last;
    device.macaddr = mac;
    return device;
}

const Device_Description A = Device(1, "m1");
const Device_Description B = Device(2, "m2");

// One step of a script; the fake clocks move on one second before each.
struct Step
{
    enum Kind
    {
        Send,
        Reply,
        End,
        EndUnreadable,
        Reset
    } kind;
    std::uint32_t destination = 0;
    Device_Description device{};
    std::string mac{};
};

Step Send(std::uint32_t destination)
{
    return {Step::Send, destination};
}
Step Reply(const Device_Description& device)
{
    return {Step::Reply, 0, device};
}
Step End()
{
    return {Step::End};
}
Step EndUnreadable()
{
    return {Step::EndUnreadable};
}
Step Reset(const std::string& mac)
{
    return {Step::Reset, 0, {}, mac};
}

// A request to `destination` that `devices` answer.
std::vector<Step> Request(std::uint32_t destination, std::vector<Device_Description> devices = {})
{
    std::vector<Step> steps{Send(destination)};
    for (const auto& device : devices)
        steps.push_back(Reply(device));
    steps.push_back(End());
    return steps;
}

std::vector<Step> Script(std::initializer_list<std::vector<Step>> parts)
{
    std::vector<Step> steps;
    for (const auto& part : parts)
        steps.insert(steps.end(), part.begin(), part.end());
    return steps;
}

struct TrackerRow
{
    const char* name;
    std::size_t cap;
    std::vector<Step> steps;
    // Each change as "silent m1 last 2", "answering m1 last 9", "back m1 last 9 after 4s",
    // "reset m1", the number being the second of the device's last reply.
    std::vector<std::string> changes;
};
using ::PrintTo;

const TrackerRow TRACKER_ROWS[] = {
    {"silent_after_three_unanswered_requests",
     8,
     Script({Request(STANDARD, {A, B}), Request(STANDARD, {B}), Request(STANDARD, {B}),
             Request(STANDARD, {B})}),
     {"silent m1 last 2"}},
    {"one_lost_reply_marks_nothing",
     8,
     Script({Request(STANDARD, {A}), Request(STANDARD), Request(STANDARD, {A}), Request(STANDARD),
             Request(STANDARD), Request(STANDARD, {A})}),
     {}},
    {"returns_at_its_next_reply",
     8,
     Script({Request(STANDARD, {A}), Request(STANDARD), Request(STANDARD), Request(STANDARD),
             Request(STANDARD), Request(STANDARD, {A}), Request(STANDARD, {A})}),
     {"silent m1 last 2", "answering m1 last 13"}},
    {"reached_only_by_the_custom_address_is_not_missed_by_the_rotation",
     8,
     Script({Request(STANDARD, {B}), Request(CUSTOM, {A, B}), Request(STANDARD, {B}),
             Request(SUBNET, {B}), Request(STANDARD, {B}), Request(SUBNET, {B}),
             Request(STANDARD, {B}), Request(CUSTOM, {B}), Request(CUSTOM, {B}),
             Request(CUSTOM, {B})}),
     {"silent m1 last 5"}},
    {"every_destination_it_answered_counts",
     8,
     Script({Request(STANDARD, {A}), Request(SUBNET, {A}), Request(STANDARD), Request(CUSTOM),
             Request(SUBNET), Request(STANDARD)}),
     {"silent m1 last 5"}},
    {"requests_whose_replies_could_not_be_read_miss_nobody",
     8,
     Script({Request(STANDARD, {A}),
             {Send(STANDARD), EndUnreadable(), Send(STANDARD), EndUnreadable()},
             Request(STANDARD),
             Request(STANDARD)}),
     {}},
    {"a_reset_device_is_marked_until_its_next_reply",
     8,
     Script({Request(STANDARD, {A, B}),
             {Reset("m1")},
             Request(STANDARD, {B}),
             Request(STANDARD, {A, B})}),
     {"reset m1", "back m1 last 10 after 5s"}},
    {"a_silent_device_reset_comes_back_from_its_reset",
     8,
     Script({Request(STANDARD, {A}),
             Request(STANDARD),
             Request(STANDARD),
             Request(STANDARD),
             {Reset("m1")},
             Request(STANDARD, {A})}),
     {"silent m1 last 2", "reset m1", "back m1 last 12 after 2s"}},
    {"a_reset_of_an_unknown_mac_marks_nothing",
     8,
     Script({Request(STANDARD, {A}), {Reset("m9")}, Request(STANDARD, {A})}),
     {}},
    {"a_new_device_at_the_cap_is_not_tracked",
     1,
     Script({Request(STANDARD, {A, B}), Request(STANDARD, {A}), Request(STANDARD, {A}),
             Request(STANDARD, {A})}),
     {}},
};

class AnswerTrackerRows : public ::testing::TestWithParam<TrackerRow>
{
};

std::string Said(const AnswerChange& change, std::chrono::system_clock::time_point epoch)
{
    static const char* const KINDS[] = {"silent", "answering", "back"};
    std::ostringstream said;
    said << KINDS[static_cast<int>(change.kind)] << " " << change.device.second << " last "
         << std::chrono::duration_cast<std::chrono::seconds>(change.record.lastAnswer - epoch)
                .count();
    if (change.kind == AnswerChangeKind::BackFromReset)
        said << " after "
             << std::chrono::duration_cast<std::chrono::seconds>(change.afterReset).count() << "s";
    return said.str();
}
} // namespace

TEST_P(AnswerTrackerRows, ChangesOfEachStep)
{
    const TrackerRow& row = GetParam();
    const auto steadyEpoch = std::chrono::steady_clock::time_point{} + 1000h;
    const auto wallEpoch = std::chrono::system_clock::time_point{} + 1000h;
    std::chrono::seconds now{0};
    AnswerClocks clocks;
    clocks.steady = [&] { return steadyEpoch + now; };
    // The wall clock goes its own way: the words come from it, the durations never do.
    clocks.wall = [&] { return wallEpoch + now; };
    CAnswerTracker tracker(row.cap, clocks);

    std::vector<std::string> said;
    for (const Step& step : row.steps)
    {
        now += 1s;
        switch (step.kind)
        {
        case Step::Send:
            tracker.OnRequestSent(step.destination);
            break;
        case Step::Reply:
            if (const auto change = tracker.OnReply(step.device))
                said.push_back(Said(*change, wallEpoch));
            break;
        case Step::End:
        case Step::EndUnreadable:
            for (const auto& change : tracker.OnRequestEnded(step.kind == Step::End))
                said.push_back(Said(change, wallEpoch));
            break;
        case Step::Reset:
            for (const auto& device : tracker.OnResetSent(step.mac))
                said.push_back("reset " + device.second);
            break;
        }
        EXPECT_LE(tracker.Size(), row.cap);
    }
    EXPECT_EQ(said, row.changes);
}

INSTANTIATE_TEST_SUITE_P(Scripts, AnswerTrackerRows, ::testing::ValuesIn(TRACKER_ROWS), RowName{});

TEST(AnswerTracker, RecordSaysWhetherAndWhenItLastAnswered)
{
    auto wall = std::chrono::system_clock::time_point{} + 5000h;
    AnswerClocks clocks;
    clocks.wall = [&] { return wall; };
    CAnswerTracker tracker(8, clocks);
    EXPECT_FALSE(tracker.Record(A.ipaddr, A.macaddr));
    tracker.OnRequestSent(STANDARD);
    tracker.OnReply(A);
    tracker.OnRequestEnded();
    const auto answered = wall;
    for (int i = 0; i < SILENT_AFTER_UNANSWERED_REQUESTS; ++i)
    {
        wall += 2s;
        tracker.OnRequestSent(STANDARD);
        tracker.OnRequestEnded();
    }
    const auto record = tracker.Record(A.ipaddr, A.macaddr);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->answering);
    EXPECT_EQ(record->lastAnswer, answered);
    EXPECT_EQ(record->unanswered, SILENT_AFTER_UNANSWERED_REQUESTS);
    tracker.Forget({A.ipaddr, A.macaddr});
    EXPECT_FALSE(tracker.Record(A.ipaddr, A.macaddr));
}

// Every cycle, each listed device answers again: reading such a reply, merging it into the list
// and noting its answer happen thousands of times a second and must cost no allocation (each
// allocation here throws). The MAC text is longer than a string holds without one.
TEST(KnownReply, IsReadMergedAndAnsweredWithoutAnAllocation)
{
    const std::string reply =
        "<ipaddr>0a000101</ipaddr><netmask>ffffff00</netmask><gateway>0a000001</gateway>"
        "<iptype>1</iptype><macaddr>02:1a:00:00:01:01</macaddr>"
        "<desc>Press line 257, north hall</desc><type>TSQ</type><sn>A17-000257-NORTH</sn>";
    CDeviceList list;
    CAnswerTracker tracker;
    Device_Description record;
    bool rewritten = false;
    const std::function<void()> beforeRewrite = [&] { rewritten = true; };
    list.BeginCycle();
    tracker.OnRequestSent(STANDARD);
    ASSERT_TRUE(ParseReply(reply, record));
    ASSERT_EQ(list.MergeReply(record, beforeRewrite), ListChange::Appended);
    tracker.OnReply(record);
    tracker.OnRequestEnded();
    list.BeginCycle();
    tracker.OnRequestSent(STANDARD);

    bool parsed = false;
    ListChange change = ListChange::Full;
    FailAllocation(1);
    try
    {
        parsed = ParseReply(reply, record);
        change = list.MergeReply(record, beforeRewrite);
        tracker.OnReply(record);
    }
    catch (const std::bad_alloc&)
    {
    }
    const bool allocated = AllocationFailed();
    FailAllocation(0);
    EXPECT_FALSE(allocated);
    EXPECT_TRUE(parsed);
    EXPECT_EQ(change, ListChange::Known);
    EXPECT_FALSE(rewritten);
    ASSERT_TRUE(tracker.Record(record.ipaddr, record.macaddr));
    EXPECT_EQ(tracker.Record(record.ipaddr, record.macaddr)->unanswered, 0);
}
