/*
 * Feeds CWatchTracker rounds of replies and checks the events it appends to the caller's vector. A
 * round runs from BeginRound through one OnReply per reply to EndRound, which learns whether a
 * request went out and reports devices that have been silent too long. Address and MAC text
 * together identify a device; sharing just one of them makes a conflict. The row table compares
 * events as short texts, and the later tests cover what those texts omit: old values, partners,
 * network, and the tracker's size over a long run.
 */
#include "cli/WatchTracker.h"
#include "search/DeviceList.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
Device_Description Device(std::uint32_t last, const std::string& mac, const std::string& desc = "d",
                          std::uint32_t netmask = 0xFFFFFF00)
{
    Device_Description device;
    device.ipaddr = 0x0A000000 | last;
    device.netmask = netmask;
    device.macaddr = mac;
    device.desc = desc;
    device.type = "TSQ";
    return device;
}

// An event as a row expects it: "appeared 10.0.0.1 m1", "changed 10.0.0.1 m1 desc,netmask",
// "conflict 10.0.0.2 m2 with 10.0.0.1 m1".
std::string Said(const WatchEvent& event)
{
    std::string text = std::string(WatchEventName(event.kind)) + " " +
                       FormatAddress(event.device.ipaddr) + " " + event.device.macaddr;
    // The names keep the order the event holds them in, so the rows check that order too.
    for (std::size_t i = 0; i < event.changes.size(); ++i)
        text += (i ? "," : " ") + std::string(event.changes[i]);
    if (event.other)
        text += " with " + FormatAddress(event.other->ipaddr) + " " + event.other->macaddr;
    return text;
}

struct Round
{
    // Replies are fed in this order, and a device may occur twice in one round.
    std::vector<Device_Description> replies;
    std::vector<std::string> events; // of the replies and the round's end, in order
    bool sent = true;                // false: no request of the round went out
};

struct TrackerRow
{
    const char* name;
    // Rounds in a row without an answer after which a device has vanished.
    int missed;
    // The most entries the tracker may hold; vanished devices count towards it.
    std::size_t cap;
    std::vector<Round> rounds;
};
using ::PrintTo;

// A and B differ in both address and MAC text, so together they never cause a conflict.
const Device_Description A = Device(1, "m1", "Press A");
const Device_Description B = Device(2, "m2");

// An answer resets the count of misses: with 3 allowed, two silent rounds followed by a reply give
// no event. In the last row the cap is 2 and one miss is enough. A vanishes in round 2, and in
// round 3 m3 takes its entry. In round 4 both entries still count as answering when A replies, so
// A is turned away; the round's end then reports m3 before m2, in entry order. In round 5 there
// are vanished entries to give up, and A, being forgotten, appears instead of returning.
const TrackerRow TRACKER_ROWS[] = {
    {"first_round_reports_every_device",
     3,
     MAX_LISTED_DEVICES,
     {{{A, B}, {"appeared 10.0.0.1 m1", "appeared 10.0.0.2 m2"}}}},
    {"a_device_that_keeps_answering_says_nothing_more",
     3,
     MAX_LISTED_DEVICES,
     {{{A, A}, {"appeared 10.0.0.1 m1"}}, {{A}, {}}, {{A}, {}}}},
    {"one_lost_reply_is_no_event",
     3,
     MAX_LISTED_DEVICES,
     {{{A}, {"appeared 10.0.0.1 m1"}}, {{}, {}}, {{A}, {}}, {{}, {}}, {{}, {}}, {{A}, {}}}},
    {"vanishes_after_missed_rounds_in_a_row",
     3,
     MAX_LISTED_DEVICES,
     {{{A, B}, {"appeared 10.0.0.1 m1", "appeared 10.0.0.2 m2"}},
      {{B}, {}},
      {{B}, {}},
      {{B}, {"vanished 10.0.0.1 m1"}},
      {{B}, {}}}},
    {"returns_once_after_it_vanished",
     2,
     MAX_LISTED_DEVICES,
     {{{A}, {"appeared 10.0.0.1 m1"}},
      {{}, {}},
      {{}, {"vanished 10.0.0.1 m1"}},
      {{}, {}},
      {{A}, {"returned 10.0.0.1 m1"}},
      {{A}, {}}}},
    {"change_of_description_and_netmask_names_both",
     3,
     MAX_LISTED_DEVICES,
     {{{A}, {"appeared 10.0.0.1 m1"}},
      {{Device(1, "m1", "Press B", 0xFFFF0000)}, {"changed 10.0.0.1 m1 netmask,desc"}},
      {{Device(1, "m1", "Press B", 0xFFFF0000)}, {}}}},
    {"returns_with_other_values",
     1,
     MAX_LISTED_DEVICES,
     {{{A}, {"appeared 10.0.0.1 m1"}},
      {{}, {"vanished 10.0.0.1 m1"}},
      {{Device(1, "m1", "moved")}, {"returned 10.0.0.1 m1", "changed 10.0.0.1 m1 desc"}}}},
    {"new_address_of_a_mac_text_is_another_device_and_a_conflict",
     3,
     MAX_LISTED_DEVICES,
     {{{A, Device(9, "m1")},
       {"appeared 10.0.0.1 m1", "appeared 10.0.0.9 m1", "conflict 10.0.0.9 m1 with 10.0.0.1 m1"}},
      {{A, Device(9, "m1")}, {}}}},
    {"one_address_two_mac_texts_conflict_once",
     3,
     MAX_LISTED_DEVICES,
     {{{A, Device(1, "m7")},
       {"appeared 10.0.0.1 m1", "appeared 10.0.0.1 m7", "conflict 10.0.0.1 m7 with 10.0.0.1 m1"}},
      {{Device(1, "m7"), A}, {}}}},
    {"a_third_on_one_address_conflicts_with_each_answering_one",
     3,
     MAX_LISTED_DEVICES,
     {{{A, Device(1, "m7"), Device(1, "m8")},
       {"appeared 10.0.0.1 m1", "appeared 10.0.0.1 m7", "conflict 10.0.0.1 m7 with 10.0.0.1 m1",
        "appeared 10.0.0.1 m8", "conflict 10.0.0.1 m8 with 10.0.0.1 m1",
        "conflict 10.0.0.1 m8 with 10.0.0.1 m7"}},
      {{Device(1, "m8"), A, Device(1, "m7")}, {}}}},
    {"no_conflict_with_a_vanished_device",
     1,
     MAX_LISTED_DEVICES,
     {{{A}, {"appeared 10.0.0.1 m1"}},
      {{}, {"vanished 10.0.0.1 m1"}},
      {{Device(1, "m7")}, {"appeared 10.0.0.1 m7"}}}},
    {"rounds_that_sent_nothing_count_as_no_miss",
     2,
     MAX_LISTED_DEVICES,
     {{{A}, {"appeared 10.0.0.1 m1"}},
      {{}, {}, false},
      {{}, {}, false},
      {{}, {}},
      {{}, {"vanished 10.0.0.1 m1"}}}},
    {"at_the_cap_a_new_device_is_turned_away",
     3,
     2,
     {{{A, B, Device(3, "m3")}, {"appeared 10.0.0.1 m1", "appeared 10.0.0.2 m2"}},
      {{Device(3, "m3")}, {}}}},
    {"at_the_cap_the_longest_vanished_is_forgotten",
     1,
     2,
     {{{A, B}, {"appeared 10.0.0.1 m1", "appeared 10.0.0.2 m2"}},
      {{B}, {"vanished 10.0.0.1 m1"}},
      {{B, Device(3, "m3")}, {"appeared 10.0.0.3 m3"}},
      // the forgotten device's entry went to the newcomer, which is looked at first
      {{A}, {"vanished 10.0.0.3 m3", "vanished 10.0.0.2 m2"}},
      {{A}, {"appeared 10.0.0.1 m1"}}}},
};

class WatchTrackerRows : public ::testing::TestWithParam<TrackerRow>
{
};
} // namespace

TEST_P(WatchTrackerRows, EventsOfEachRound)
{
    const TrackerRow& row = GetParam();
    // Each row gets a tracker of its own, which lives through all the row's rounds, as misses and
    // vanished devices carry over.
    CWatchTracker tracker(row.missed, row.cap);
    for (std::size_t r = 0; r < row.rounds.size(); ++r)
    {
        const Round& round = row.rounds[r];
        // Starts empty each round, so the comparison also catches an event that comes a round
        // early or late.
        std::vector<WatchEvent> events;
        tracker.BeginRound();
        for (const auto& reply : round.replies)
            tracker.OnReply(reply, events);
        // With sent false the silence is not counted: two unsent rounds and one silent one leave A
        // a single miss, and the next silent round makes the two it needs.
        tracker.EndRound(round.sent, events);
        std::vector<std::string> said;
        for (const auto& event : events)
            said.push_back(Said(event));
        EXPECT_EQ(said, round.events) << "round " << r + 1;
        EXPECT_LE(tracker.Size(), row.cap) << "round " << r + 1;
        // Each entry is either answering or vanished, so the two counts must add up to the size.
        EXPECT_EQ(tracker.Answering() + tracker.VanishedCount(), tracker.Size())
            << "round " << r + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Rounds, WatchTrackerRows, ::testing::ValuesIn(TRACKER_ROWS), RowName{});

// The old and new values ride on the event, so a line can show both.
TEST(WatchTracker, ChangeCarriesOldAndNewValues)
{
    CWatchTracker tracker(3);
    std::vector<WatchEvent> events;
    // The change is reported by OnReply itself, so this test needs no EndRound. The vector is kept
    // over both rounds: index 0 is the appearance and index 1 the change.
    tracker.BeginRound();
    tracker.OnReply(A, events);
    tracker.BeginRound();
    tracker.OnReply(Device(1, "m1", "Press B"), events);
    // Must stop the test on a mismatch, as the next lines index the vector.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].previous.desc, "Press A");
    EXPECT_EQ(events[1].device.desc, "Press B");
}

// Memory stays flat however long it runs: one device coming and going keeps one entry, and a
// stream of new devices, each seen once, never holds more than the cap.
TEST(WatchTracker, ComingAndGoingGrowsNothing)
{
    // With one miss allowed, the single device answers in odd rounds and vanishes in even ones: it
    // appears once, then only returns, and keeps its one entry. In the other row each newcomer
    // makes the previous one vanish at the round's end. The eight entries are full after round 8,
    // and from round 9 on there is a vanished one to replace, so all 2000 appear.
    const struct
    {
        const char* name;
        std::size_t cap;
        bool newDeviceEachRound;
        std::size_t size; // after the last round
    } rows[] = {{"one_device_comes_and_goes", 8, false, 1},
                {"a_new_device_every_round", 8, true, 8}};
    for (const auto& row : rows)
    {
        CWatchTracker tracker(1, row.cap);
        std::size_t appeared = 0;
        for (std::uint32_t round = 1; round <= 2000; ++round)
        {
            std::vector<WatchEvent> events;
            tracker.BeginRound();
            if (row.newDeviceEachRound)
                tracker.OnReply(Device(round, "m" + std::to_string(round)), events);
            else if (round % 2)
                tracker.OnReply(A, events);
            tracker.EndRound(true, events);
            for (const auto& event : events)
                appeared += event.kind == WatchEventKind::Appeared;
            // Checked after each round, as the size at the end would not show a passing excess.
            ASSERT_LE(tracker.Size(), row.cap) << row.name << " round " << round;
        }
        EXPECT_EQ(tracker.Size(), row.size) << row.name;
        EXPECT_EQ(appeared, row.newDeviceEachRound ? 2000u : 1u) << row.name;
    }
}

// Each event says, as the search's list does, which answering devices its device conflicts
// with and whether it is on this computer's networks.
TEST(WatchTracker, EventsCarryPartnersAndNetwork)
{
    CWatchTracker tracker(1);
    // Stands in for the real check of networks: only the MAC text "far" is elsewhere.
    tracker.SetLocalNetworkTest([](const Device_Description& device)
                                { return device.macaddr != "far"; });
    // Has A's address with another MAC text, so it conflicts with A.
    const Device_Description twin = Device(1, "m7");
    // The rounds share one tracker, so their order matters. The twin's appearance is reported
    // before its conflict, still without partners. A vanished device has no partners either. In
    // the last round m7 still counts as answering when m1 returns, so the conflict is reported
    // first and m7 vanishes only at the round's end.
    const struct
    {
        const char* name;
        std::vector<Device_Description> replies;
        std::vector<std::string> events; // kind, MAC text, partners' MAC texts, network
    } rounds[] = {
        {"twin_appears",
         {A, twin},
         {"appeared m1 [] local", "appeared m7 [] local", "conflict m7 [m1] local"}},
        {"partner_changes", {Device(1, "m1", "moved"), twin}, {"changed m1 [m7] local"}},
        {"partner_vanished",
         {twin, Device(5, "far")},
         {"appeared far [] elsewhere", "vanished m1 [] local"}},
        {"returns_alone",
         {Device(1, "m1", "moved")},
         {"returned m1 [] local", "conflict m1 [m7] local", "vanished m7 [] local",
          "vanished far [] elsewhere"}},
    };
    for (const auto& round : rounds)
    {
        std::vector<WatchEvent> events;
        tracker.BeginRound();
        for (const auto& reply : round.replies)
            tracker.OnReply(reply, events);
        tracker.EndRound(true, events);
        std::vector<std::string> said;
        for (const auto& event : events)
        {
            std::string partners;
            for (const auto& partner : event.conflictsWith)
                partners += (partners.empty() ? "" : ",") + partner.macaddr;
            said.push_back(std::string(WatchEventName(event.kind)) + " " + event.device.macaddr +
                           " [" + partners + "] " + (event.onLocalNetwork ? "local" : "elsewhere"));
        }
        EXPECT_EQ(said, round.events) << round.name;
    }
}
