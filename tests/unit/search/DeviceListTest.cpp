// The device list's own bookkeeping under the search's merge: its indexes agree with its
// entries whatever comes, readers see whole lists, and a failed append leaves it as it was.

#include "MergeTesting.h"
#include "SearchTesting.h"

#include "search/DeviceList.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <ostream>
#include <random>
#include <set>
#include <thread>

namespace
{
using ::PrintTo;

const Device_Description A = MakeDevice(0xC0A8010A, "02:1a:2b:3c:4d:5e", "Press line 3");
const Device_Description B = MakeDevice(0xC0A8010B, "02:1a:2b:3c:4d:5f", "Press line 4");
const Device_Description C = MakeDevice(0x0A000001, "00:11:22:33:44:55", "Dock", "Corvane");

// Address and MAC text together make the identity. Description and type are left out, so a reply
// with a new description still finds its own entry, as the Changed outcome needs.
bool SameDevice(const Device_Description& a, const Device_Description& b)
{
    return a.ipaddr == b.ipaddr && a.macaddr == b.macaddr;
}

// The != works as an exclusive or: exactly one of the two parts may match. A device compared with
// itself gives true != true, which is false, so it is not its own partner; A against a device with
// A's address and B's MAC text gives true.
bool Shares(const Device_Description& a, const Device_Description& b)
{
    return (a.ipaddr == b.ipaddr) != (a.macaddr == b.macaddr);
}

// What the list says of itself agrees with its entries: each entry is found where it is, no
// device is listed twice, and each entry's partners are exactly the other entries that share
// its address or its MAC text, in list order.
void ExpectConsistent(const CDeviceList& list, const std::string& where)
{
    // Size and IndexOf ask the live list while the entries come from a copy, so no other thread
    // may change the list during this check.
    const std::vector<ListedDevice> listed = list.SnapshotListed();
    ASSERT_EQ(listed.size(), list.Size()) << where;
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        const Device_Description& device = listed[i].device;
        // A device listed at two positions would fail here, because IndexOf gives one number for
        // the pair and it cannot equal both positions.
        ASSERT_EQ(list.IndexOf(device.ipaddr, device.macaddr), static_cast<std::int32_t>(i))
            << where << ", entry " << i;
        // The expected partners come from a plain scan of all entries, without the list's indexes.
        // The last field is true when the address is shared and false when the MAC text is.
        std::vector<DeviceConflict> partners;
        for (const ListedDevice& other : listed)
            if (Shares(device, other.device))
                partners.push_back({other.device.ipaddr, other.device.macaddr,
                                    other.device.ipaddr == device.ipaddr});
        ASSERT_EQ(listed[i].conflicts, partners) << where << ", entry " << i;
    }
}

struct RandomRow
{
    const char* name;
    std::size_t cap;
    int addresses;     // pool sizes: small, so that known devices and conflicts come often
    // The other replies draw the MAC text from the whole pool and may still hit their own: with 75
    // percent and 12 addresses, about 77 in 100 replies carry it.
    int ownMacPercent; // how often a reply pairs an address with its own MAC text
    unsigned seed;
};

class RandomReplies : public ::testing::TestWithParam<RandomRow>
{
};

// Each outcome does what it says to the list, and the indexes stay true to the entries.
TEST_P(RandomReplies, OutcomesKeepTheirWordAndTheIndexesAgree)
{
    const RandomRow& row = GetParam();
    std::mt19937 random(row.seed);
    std::uniform_int_distribution<int> pick(0, row.addresses - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    CDeviceList list(row.cap);
    list.BeginCycle();
    std::set<std::pair<std::uint32_t, std::string>> answered; // in this cycle
    int counts[6] = {};
    for (int step = 0; step < 4000; ++step)
    {
        // Zero clears the list and, being below 8 as well, also begins a cycle; 1 to 7 only begin
        // one. So about 8 steps in 100 start a cycle, which leaves 12 or so replies in each.
        const int action = percent(random);
        if (action == 0)
        {
            list.Clear();
            answered.clear();
        }
        if (action < 8)
        {
            list.BeginCycle();
            answered.clear();
        }
        const int address = pick(random);
        const int mac = percent(random) < row.ownMacPercent ? address : pick(random);
        // Adding 10 keeps the MAC ending at two digits: the pool of 16 gives 10 to 25. With two
        // descriptions, a listed device repeats its text about half the time, which brings both
        // Known and Changed.
        const Device_Description reply =
            MakeDevice(0x0A000000u + static_cast<std::uint32_t>(address),
                       "02:00:00:00:00:" + std::to_string(10 + mac),
                       "d" + std::to_string(percent(random) % 2)); // often the listed values
        const std::vector<Device_Description> before = list.Snapshot();
        const ListChange change = list.MergeReply(reply);
        const std::vector<Device_Description> after = list.Snapshot();
        ++counts[static_cast<int>(change)];
        const std::string where = "seed " + std::to_string(row.seed) + " step " +
                                  std::to_string(step) + " " + ::testing::PrintToString(change);

        const bool listed =
            std::any_of(before.begin(), before.end(),
                        [&](const auto& entry) { return SameDevice(entry, reply); });
        const bool shares = std::any_of(before.begin(), before.end(),
                                        [&](const auto& entry) { return Shares(entry, reply); });
        // Each case below turns this copy into the list the outcome promises; Known and Full leave
        // it as it was.
        std::vector<Device_Description> expected = before;
        switch (change)
        {
        case ListChange::Known:
            ASSERT_TRUE(listed) << where;
            break;
        case ListChange::Changed:
        {
            ASSERT_TRUE(listed) << where;
            const auto entry = std::find_if(expected.begin(), expected.end(),
                                            [&](const auto& e) { return SameDevice(e, reply); });
            ASSERT_NE(*entry, reply) << where;
            *entry = reply; // in place
            break;
        }
        case ListChange::Appended:
            ASSERT_FALSE(listed || shares) << where;
            expected.push_back(reply);
            break;
        // The newcomer conflicts with an entry but nothing is dropped: it joins at the end, and
        // ExpectConsistent checks below that both sides name each other.
        case ListChange::Marked:
            ASSERT_TRUE(!listed && shares) << where;
            expected.push_back(reply);
            break;
        // A rebuild drops the entries that have not answered in this cycle, keeps the rest in
        // order and adds the newcomer last. With X and Z answered and Y silent, the list X, Y, Z
        // meeting W becomes X, Z, W.
        case ListChange::Rebuilt:
            ASSERT_TRUE(!listed && shares) << where;
            std::erase_if(expected,
                          [&](const auto& entry) {
                              return !answered.contains({entry.ipaddr, entry.macaddr});
                          });
            expected.push_back(reply);
            break;
        case ListChange::Full:
            ASSERT_TRUE(!listed && (before.size() >= row.cap || shares)) << where;
            break;
        }
        ASSERT_EQ(after, expected) << where;
        // A reply turned away is not listed, so it must not count as answered. After a rebuild the
        // set needs no pruning, since the entries it names are the ones that were kept.
        if (change != ListChange::Full)
            answered.insert({reply.ipaddr, reply.macaddr});
        ExpectConsistent(list, where);
        // A failed ASSERT inside ExpectConsistent returns only from that function; without this
        // test the loop would go on with a broken list.
        if (HasFatalFailure())
            return;
    }
    // Every outcome came often enough to be tried; none is turned away below the cap.
    const bool capped = row.cap < MAX_LISTED_DEVICES;
    for (int change = 0; change < 6; ++change)
    {
        // The uncapped rows skip Full because they cannot reach it: 12 addresses with 12 MAC texts
        // make at most 144 devices, far below 65536.
        if (capped || static_cast<ListChange>(change) != ListChange::Full)
        {
            EXPECT_GE(counts[change], 5)
                << ::testing::PrintToString(static_cast<ListChange>(change));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RandomReplies,
                         ::testing::Values(RandomRow{"Uncapped", MAX_LISTED_DEVICES, 12, 75, 1},
                                           RandomRow{"UncappedOtherSeed", MAX_LISTED_DEVICES, 12,
                                                     75, 2},
                                           // pools larger than the cap: often full
                                           RandomRow{"CappedAtSix", 6, 16, 80, 11},
                                           RandomRow{"CappedAtSixOtherSeed", 6, 16, 80, 12}),
                         RowName{});

TEST(DeviceListIndex, ClearForgetsEveryAddressMacAndPair)
{
    const Device_Description mixed = MakeDevice(A.ipaddr, B.macaddr, "Mixed");
    CDeviceList list;
    list.BeginCycle();
    ASSERT_EQ(list.MergeReply(A), ListChange::Appended);
    ASSERT_EQ(list.MergeReply(B), ListChange::Appended);
    ASSERT_EQ(list.MergeReply(mixed), ListChange::Rebuilt);
    list.Clear();
    EXPECT_TRUE(list.Empty());
    list.BeginCycle();
    // The old entries' addresses and MAC texts are free, and a new search meets the pair afresh.
    EXPECT_EQ(list.MergeReply(mixed), ListChange::Appended);
    // Rebuilt, as at the pair's first meeting before the clear. The other entry answered in this
    // cycle, so the rebuild keeps it and the list ends with two.
    EXPECT_EQ(list.MergeReply(A), ListChange::Rebuilt);
    EXPECT_EQ(list.Size(), 2u);
    ExpectConsistent(list, "after the clear");
}

TEST(DeviceListIndex, TenThousandEntriesFindTheirPartners)
{
    CDeviceList list;
    list.BeginCycle();
    for (std::uint32_t i = 0; i < 10000; ++i)
        ASSERT_EQ(list.MergeReply(MakeDevice(0x0A000000u + i, "mac-" + std::to_string(i))),
                  ListChange::Appended)
            << i;
    const struct
    {
        Device_Description probe;
        ListChange change;
    } probes[] = {
        {MakeDevice(0x0A000000u + 9999, "mac-9999"), ListChange::Known},   // the last one
        {MakeDevice(0x0A000000u + 5000, "mac-5001"), ListChange::Rebuilt}, // two entries
        {MakeDevice(0x0B000000u, "mac-0"), ListChange::Rebuilt},           // the first MAC
        {MakeDevice(0x0A000000u + 1, "mac-new"), ListChange::Rebuilt},     // a known address
        {MakeDevice(0x0B000001u, "mac-all-new"), ListChange::Appended},
    };
    for (const auto& [probe, change] : probes)
        EXPECT_EQ(list.MergeReply(probe), change) << probe.macaddr;
    // All entries answered in the one cycle, so the three rebuilds drop nothing and add one each;
    // with the appended device that makes 10000 + 3 + 1, and the known one adds none.
    EXPECT_EQ(list.Size(), 10004u);
    ExpectConsistent(list, "10,004 entries");
}

TEST(DeviceListAccess, CopyEntryOnlyForAnExistingEntry)
{
    CDeviceList list;
    list.MergeReply(A);
    list.MergeReply(B);
    // C is filled in beforehand to show that a refused index leaves the caller's entry untouched;
    // with two entries listed, 2 is the first index past the end.
    const Device_Description untouched = C;
    for (const std::int32_t index : {-1, 2, 100})
    {
        Device_Description entry = untouched;
        EXPECT_FALSE(list.CopyEntry(index, entry)) << index;
        EXPECT_EQ(entry, untouched) << index;
    }
    Device_Description entry;
    ASSERT_TRUE(list.CopyEntry(1, entry));
    EXPECT_EQ(entry, B);
}

// Readers copying while the worker merges and clears never see a device listed twice, a
// partner missing from the list, nor a half-made entry.
TEST(DeviceListAccess, ReadersDuringMergesSeeWholeLists)
{
    CDeviceList list;
    std::atomic<bool> done{false};
    std::atomic<int> badSnapshots{0};
    std::thread reader(
        [&]
        {
            while (!done)
            {
                const auto listed = list.SnapshotListed();
                // The set is filled in a full pass before partners are looked up, since a partner
                // may stand later in the list. Both passes use one snapshot, because the live list
                // may have been cleared since.
                std::set<std::pair<std::uint32_t, std::string>> devices;
                for (const auto& entry : listed)
                    if (!devices.insert({entry.device.ipaddr, entry.device.macaddr}).second)
                        ++badSnapshots;
                for (const auto& entry : listed)
                    for (const auto& partner : entry.conflicts)
                        if (!devices.contains({partner.ipaddr, partner.macaddr}))
                            ++badSnapshots;
                Device_Description entry;
                // CopyEntry may find the list empty after a clear, which is no error. Every merged
                // MAC text begins with "m", so an empty one means a half-made entry.
                if (list.CopyEntry(0, entry) && entry.macaddr.empty())
                    ++badSnapshots;
            }
        });
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step)
    {
        if (step % 40 == 0)
            list.BeginCycle();
        if (random() % 500 == 0)
            list.Clear();
        const auto n = static_cast<std::uint32_t>(random() % 40);
        list.MergeReply(MakeDevice(n, "m" + std::to_string(random() % 40)));
    }
    done = true;
    reader.join();
    EXPECT_EQ(badSnapshots, 0);
}

// An append that runs out of memory at any of its allocations leaves the list as it was: the
// next merge of the same reply finds no entry, and no index points past the end.
TEST(DeviceListAccess, AppendThatRunsOutOfMemoryLeavesTheListAsItWas)
{
    const Device_Description joining = MakeDevice(0x0A000063, "02:00:00:00:00:63", "Joining");
    int failures = 0;
    // Round n makes the merge's n-th allocation fail on a fresh list, so every failure meets the
    // same starting state; the loop ends when a merge gets through.
    for (long allocation = 1;; ++allocation)
    {
        CDeviceList list;
        list.BeginCycle();
        for (const auto& device : {A, B})
            ASSERT_EQ(list.MergeReply(device), ListChange::Appended);
        const std::vector<Device_Description> before = list.Snapshot();
        bool threw = false;
        // Armed only now, so that the setup and the first snapshot are not counted.
        FailAllocation(allocation);
        try
        {
            list.MergeReply(joining);
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }
        // Disarm at once: if the merge made four allocations and the fifth was to fail, one is
        // still pending and would strike in the code that follows.
        FailAllocation(0);
        if (!threw)
            break; // the append needs fewer allocations than this
        ++failures;
        SCOPED_TRACE("allocation " + std::to_string(allocation));
        EXPECT_EQ(list.Snapshot(), before);
        EXPECT_EQ(list.IndexOf(joining.ipaddr, joining.macaddr), -1);
        ExpectConsistent(list, "after the failed append");
        EXPECT_EQ(list.MergeReply(joining), ListChange::Appended);
        EXPECT_EQ(list.Snapshot().back(), joining);
        ExpectConsistent(list, "after the append");
    }
    EXPECT_GE(failures, 3) << "the entry, the cycle it answered in and both indexes allocate";
}

struct LineRow
{
    const char* name;
    std::string type;
    std::string desc;
    std::string line;
};

class DeviceLineFormat : public ::testing::TestWithParam<LineRow>
{
};

// Nothing is trimmed: " TSQ " and " a " give three blanks after the colon, two from the format and
// one from the description.
TEST_P(DeviceLineFormat, TypeColonTwoBlanksDesc)
{
    const LineRow& row = GetParam();
    EXPECT_EQ(DeviceLine(MakeDevice(1, "m", row.desc, row.type)), row.line);
}

INSTANTIATE_TEST_SUITE_P(Rows, DeviceLineFormat,
                         ::testing::Values(LineRow{"Plain", "TSQ", "Press line 3",
                                                   "TSQ:  Press line 3"},
                                           LineRow{"EmptyDesc", "Corvane", "", "Corvane:  "},
                                           LineRow{"EmptyType", "", "Dock", ":  Dock"},
                                           LineRow{"BlanksKept", " TSQ ", " a ", " TSQ :   a "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressRow
{
    const char* name;
    std::uint32_t address;
    std::string text;
};

class AddressFormat : public ::testing::TestWithParam<AddressRow>
{
};

// Each byte is printed in decimal from the top down: 0xC0A80180 splits into C0, A8, 01 and 80,
// which reads 192.168.1.128.
TEST_P(AddressFormat, DottedMostSignificantFirst)
{
    EXPECT_EQ(FormatAddress(GetParam().address), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Rows, AddressFormat,
                         ::testing::Values(AddressRow{"Ten", 0x0A010203, "10.1.2.3"},
                                           AddressRow{"AllOnes", 0xFFFFFFFF, "255.255.255.255"},
                                           AddressRow{"Zero", 0, "0.0.0.0"},
                                           AddressRow{"Mask", 0xFFFFFF00, "255.255.255.0"},
                                           AddressRow{"Mixed", 0xC0A80180, "192.168.1.128"}),
                         [](const auto& info) { return std::string(info.param.name); });
} // namespace
