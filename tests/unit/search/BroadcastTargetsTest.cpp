#include "SearchTesting.h"

#include "platform/HostAddresses.h"
#include "search/BroadcastPlan.h"
#include "search/BroadcastTargets.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <set>
#include <thread>

namespace
{
using ::PrintTo;

constexpr std::uint32_t ALL = 0xFFFFFFFF;
constexpr std::uint32_t IP_192_168_1_10 = 0xC0A8010A;
constexpr std::uint32_t BC_192_168_1 = 0xC0A801FF;
constexpr std::uint32_t IP_10_0_0_7 = 0x0A000007;
constexpr std::uint32_t BC_10_0_0 = 0x0A0000FF;
constexpr std::uint32_t CUSTOM = 0xAC1000FF; // 172.16.0.255

struct PatternRow
{
    const char* name;
    std::int32_t mode;
    std::uint32_t custom; // 0: left at its initial 255.255.255.255
    std::vector<std::uint32_t> hosts;
    std::vector<std::uint32_t> destinations; // of attempts 0, 1, 2, ...
    int addressLookups;                      // times the computer's addresses were read
};

class SearchAddressPattern : public ::testing::TestWithParam<PatternRow>
{
};

TEST_P(SearchAddressPattern, DestinationsOfSuccessiveAttempts)
{
    const PatternRow& row = GetParam();
    CHostList hosts(row.hosts);
    CBroadcastPlan plan(hosts.Source());
    if (row.custom != 0)
        plan.SetCustomBroadcast(row.custom);
    plan.SetBroadcastMode(row.mode);

    std::vector<std::uint32_t> destinations;
    for (std::int32_t attempt = 0; attempt < static_cast<std::int32_t>(row.destinations.size());
         ++attempt)
        destinations.push_back(GetSearchAddress(attempt, plan));

    EXPECT_EQ(destinations, row.destinations);
    EXPECT_EQ(hosts.Calls(), row.addressLookups);
}

const std::uint32_t S1 = BC_192_168_1;
const std::uint32_t S0 = BC_10_0_0;

INSTANTIATE_TEST_SUITE_P(
    Modes, SearchAddressPattern,
    ::testing::Values(
        // Every take refills: the rotation holds one entry.
        PatternRow{"Standard_OneAddress", 2, 0, {IP_192_168_1_10}, {ALL, S1, S1, ALL, S1, S1}, 4},
        // Taken from the end of the list, then refilled.
        PatternRow{"Standard_TwoAddresses",
                   2,
                   0,
                   {IP_10_0_0_7, IP_192_168_1_10},
                   {ALL, S1, S0, ALL, S1, S0, ALL, S1},
                   3},
        PatternRow{"Standard_NoAddress", 2, 0, {}, {ALL, ALL, ALL, ALL, ALL, ALL}, 4},
        PatternRow{"Custom_NeverSet", 1, 0, {IP_192_168_1_10}, {ALL, ALL, ALL, ALL}, 0},
        PatternRow{"Custom_Set", 1, CUSTOM, {IP_192_168_1_10}, {CUSTOM, CUSTOM, CUSTOM}, 0},
        PatternRow{"Both_OneAddress",
                   4,
                   CUSTOM,
                   {IP_192_168_1_10},
                   {S1, CUSTOM, ALL, S1, ALL, CUSTOM, S1, CUSTOM, ALL, S1, ALL, CUSTOM},
                   4},
        PatternRow{"Both_TwoAddresses",
                   4,
                   CUSTOM,
                   {IP_10_0_0_7, IP_192_168_1_10},
                   {S1, CUSTOM, ALL, S0, ALL, CUSTOM, S1, CUSTOM, ALL, S0},
                   2},
        PatternRow{"Both_NoAddress_CustomNeverSet", 4, 0, {}, {ALL, ALL, ALL, ALL, ALL, ALL}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefillRow
{
    const char* name;
    std::vector<std::uint32_t> hosts;
    bool filled;
    std::vector<std::uint32_t> takes; // one whole fill, in the order taken
};

class RefillRules : public ::testing::TestWithParam<RefillRow>
{
};

TEST_P(RefillRules, OneFillTakenFromItsEnd)
{
    const RefillRow& row = GetParam();
    CHostList hosts(row.hosts);
    CBroadcastPlan plan(hosts.Source());

    EXPECT_EQ(plan.SubnetRotation().RefillSubnetBroadcasts(), row.filled);
    ASSERT_EQ(plan.SubnetRotation().GetSubnetCount(), static_cast<std::int32_t>(row.takes.size()));
    std::vector<std::uint32_t> takes;
    for (std::size_t i = 0; i < row.takes.size(); ++i)
        takes.push_back(plan.SubnetRotation().PopSubnetBroadcast());
    EXPECT_EQ(takes, row.takes);
    EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), 0);
    EXPECT_EQ(hosts.Calls(), 1);
}

std::vector<std::uint32_t> Range(std::uint32_t first, int count, std::uint32_t step)
{
    std::vector<std::uint32_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + static_cast<std::uint32_t>(i) * step);
    return values;
}

std::vector<std::uint32_t> Reversed(std::vector<std::uint32_t> values)
{
    std::reverse(values.begin(), values.end());
    return values;
}

std::vector<std::uint32_t> Concat(std::vector<std::uint32_t> a, const std::vector<std::uint32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RefillRules,
    ::testing::Values(
        RefillRow{"SlashTwentyFour", {0xC0A8010A}, true, {0xC0A801FF}},
        // The mask of 10.0.0.7's network (255.0.0.0) is never looked at.
        RefillRow{"MaskIgnored", {IP_10_0_0_7}, true, {BC_10_0_0}},
        RefillRow{"LinkLocal", {0xA9FE0304}, true, {0xA9FEFFFF}},
        RefillRow{"LinkLocalLowEnd", {0xA9FE0001}, true, {0xA9FEFFFF}},
        RefillRow{"NextToLinkLocal", {0xA9FF0102}, true, {0xA9FF01FF}},
        RefillRow{"AlreadyBroadcast", {0x0A0102FF}, true, {0x0A0102FF}},
        RefillRow{"ListOrderReversed",
                  {0x01020304, 0x05060708, 0x090A0B0C},
                  true,
                  {0x090A0BFF, 0x050607FF, 0x010203FF}},
        RefillRow{"ZeroNetworkFirstSkipped", {0x00000005, 0x0A010101}, true, {0x0A0101FF}},
        RefillRow{"ZeroNetworkLastSkipped", {0x0A010101, 0x00000009}, true, {0x0A0101FF}},
        RefillRow{"ZeroNetworkOnly", {0x00000001, 0x000000FE}, false, {}},
        RefillRow{"NoAddress", {}, false, {}},
        // Addresses 10.0.i.1 for i = 0..69: the first 64 count, taken from the 64th.
        RefillRow{"CappedAtSixtyFour", Range(0x0A000001, 70, 0x100), true,
                  Reversed(Range(0x0A0000FF, 64, 0x100))},
        // Skipped 0.0.0.x addresses do not use up any of the 64 places.
        RefillRow{"CapCountsKeptEntriesOnly",
                  Concat({0x00000001, 0x00000002}, Range(0x0A000001, 66, 0x100)), true,
                  Reversed(Range(0x0A0000FF, 64, 0x100))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubnetRotation, EmptyRefillLeavesMinusOneAndEveryTakeTriesAgain)
{
    CHostList hosts;
    CBroadcastPlan plan(hosts.Source());
    for (int take = 1; take <= 3; ++take)
    {
        EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), ALL) << "take " << take;
        EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), -1) << "take " << take;
        EXPECT_EQ(hosts.Calls(), take);
    }
    // An address that appears meanwhile counts from the next take on.
    hosts.Set({IP_10_0_0_7});
    EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), BC_10_0_0);
    EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), 0);
}

TEST(SubnetRotation, AddressesGainedMidRotationCountFromTheNextRefill)
{
    CHostList hosts({IP_10_0_0_7, IP_192_168_1_10});
    CBroadcastPlan plan(hosts.Source());
    EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), BC_192_168_1);
    hosts.Set({0x0B000001});
    EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), BC_10_0_0); // still the old fill
    EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), 0x0B0000FFu);
    EXPECT_EQ(hosts.Calls(), 2);
}

// A reset (or a kind-1 locate) asks with attempt 0; in mode 4 that is a subnet take from the
// same rotation, so the search's next subnet take gets the entry after it.
TEST(SubnetRotation, ResetStyleTakeInModeFourShiftsTheSearchRotation)
{
    const std::vector<std::uint32_t> addresses{0x0A000001, 0x0A000101, 0x0A000201};
    auto searchTakes = [&](bool withReset)
    {
        CHostList hosts(addresses);
        CBroadcastPlan plan(hosts.Source());
        plan.SetCustomBroadcast(CUSTOM);
        plan.SetBroadcastMode(BROADCAST_BOTH);
        std::vector<std::uint32_t> subnetTakes;
        for (std::int32_t attempt = 0; attempt <= 6; attempt += 3)
        {
            subnetTakes.push_back(GetSearchAddress(attempt, plan));
            if (withReset && attempt == 0)
            {
                EXPECT_EQ(GetSearchAddress(0, plan), 0x0A0001FFu) << "the reset's take";
            }
        }
        return subnetTakes;
    };
    EXPECT_EQ(searchTakes(false), (std::vector<std::uint32_t>{0x0A0002FF, 0x0A0001FF, 0x0A0000FF}));
    EXPECT_EQ(searchTakes(true), (std::vector<std::uint32_t>{0x0A0002FF, 0x0A0000FF, 0x0A0002FF}));
}

TEST(SubnetRotation, ConcurrentTakesShareOneFillWithoutRepeats)
{
    const std::vector<std::uint32_t> addresses = Range(0x0A000001, MAX_SUBNET_BROADCASTS, 0x100);
    CHostList hosts(addresses);
    CBroadcastPlan plan(hosts.Source());
    constexpr int THREADS = 4;
    constexpr int TAKES = MAX_SUBNET_BROADCASTS / THREADS;
    std::vector<std::vector<std::uint32_t>> taken(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < TAKES; ++i)
                    taken[t].push_back(plan.SubnetRotation().PopSubnetBroadcast());
            });
    for (auto& thread : threads)
        thread.join();

    std::multiset<std::uint32_t> all;
    for (const auto& one : taken)
        all.insert(one.begin(), one.end());
    const auto expected = Range(0x0A0000FF, MAX_SUBNET_BROADCASTS, 0x100);
    EXPECT_EQ(all, std::multiset<std::uint32_t>(expected.begin(), expected.end()));
    EXPECT_EQ(hosts.Calls(), 1);
    EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), 0);
}

TEST(BroadcastSettings, InitialValuesAndChanges)
{
    CHostList hosts;
    CBroadcastPlan plan(hosts.Source());
    EXPECT_EQ(plan.GetBroadcastMode(), BROADCAST_STANDARD);
    EXPECT_EQ(plan.GetCustomBroadcast(), ALL);
    EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), 0);

    plan.SetCustomBroadcast(0xC0A80AFF);
    plan.SetBroadcastMode(BROADCAST_CUSTOM);
    EXPECT_EQ(plan.GetCustomBroadcast(), 0xC0A80AFFu);
    EXPECT_EQ(plan.GetBroadcastMode(), BROADCAST_CUSTOM);
    EXPECT_EQ(GetSearchAddress(5, plan), 0xC0A80AFFu);
    plan.SetBroadcastMode(BROADCAST_BOTH);
    EXPECT_EQ(plan.GetBroadcastMode(), BROADCAST_BOTH);
}

// The window's opening puts every value back, and a copy (the command line's, taken from its
// settings) goes on from where its original was without touching it.
TEST(BroadcastSettings, ResetRestoresTheOpeningValuesAndACopyGoesItsOwnWay)
{
    CHostList hosts({IP_10_0_0_7, IP_192_168_1_10});
    CBroadcastPlan plan(hosts.Source());
    plan.SetCustomBroadcast(CUSTOM);
    plan.SetBroadcastMode(BROADCAST_BOTH);
    EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), BC_192_168_1);

    CBroadcastPlan copy = plan;
    EXPECT_EQ(copy.GetBroadcastMode(), BROADCAST_BOTH);
    EXPECT_EQ(copy.GetCustomBroadcast(), CUSTOM);
    EXPECT_EQ(copy.SubnetRotation().PopSubnetBroadcast(), BC_10_0_0) << "the rest of the fill";
    EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), 1) << "the original keeps its entry";

    plan.Reset();
    EXPECT_EQ(plan.GetBroadcastMode(), BROADCAST_STANDARD);
    EXPECT_EQ(plan.GetCustomBroadcast(), ALL);
    EXPECT_EQ(plan.SubnetRotation().GetSubnetCount(), 0);
    EXPECT_EQ(copy.GetBroadcastMode(), BROADCAST_BOTH) << "the copy is not reset with it";
    EXPECT_EQ(hosts.Calls(), 1);
    EXPECT_EQ(plan.SubnetRotation().PopSubnetBroadcast(), BC_192_168_1) << "a fresh fill";
    EXPECT_EQ(hosts.Calls(), 2);
}

TEST(BroadcastSettings, ModesOtherThanOneTwoFourAreRefused)
{
    CHostList hosts;
    CBroadcastPlan plan(hosts.Source());
    plan.SetBroadcastMode(BROADCAST_CUSTOM);
    for (const std::int32_t mode : {0, 3, 5, -1, 8})
    {
        plan.SetBroadcastMode(mode);
        EXPECT_EQ(plan.GetBroadcastMode(), BROADCAST_CUSTOM) << "mode " << mode;
    }
}

// Without a source of its own the plan reads the computer's interfaces.
TEST(SubnetRotation, DefaultSourceIsTheComputersOwnAddresses)
{
    CBroadcastPlan plan;
    const auto own = platform::GetHostAddresses();
    const std::uint32_t taken = plan.SubnetRotation().PopSubnetBroadcast();
    if (own.empty())
    {
        EXPECT_EQ(taken, ALL);
        return;
    }
    const std::uint32_t last = own.size() > 64 ? own[63] : own.back();
    const std::uint32_t expected =
        (last & 0xFFFF0000u) == 0xA9FE0000u ? 0xA9FEFFFFu : (last & 0xFFFFFF00u) + 255u;
    EXPECT_EQ(taken, expected);
}
} // namespace

// The attempts a search needs to send once to each destination of its mode, checked against
// the destinations GetSearchAddress really gives: all of them within that many attempts, and
// not all of them within one fewer.
TEST(AttemptsToReachEveryTarget, AreTheFewestThatReachEveryDestinationOfTheMode)
{
    const struct
    {
        const char* name;
        std::int32_t mode;
        int subnets;
        std::int32_t attempts;
    } rows[] = {
        {"custom", BROADCAST_CUSTOM, 3, 1},
        {"standard_no_address", BROADCAST_STANDARD, 0, 1},
        {"standard_one_subnet", BROADCAST_STANDARD, 1, 2},
        {"standard_two_subnets", BROADCAST_STANDARD, 2, 3},
        {"standard_three_subnets", BROADCAST_STANDARD, 3, 5},
        {"standard_64_subnets", BROADCAST_STANDARD, 64, 96},
        {"both_no_address", BROADCAST_BOTH, 0, 2},
        {"both_one_subnet", BROADCAST_BOTH, 1, 3},
        {"both_two_subnets", BROADCAST_BOTH, 2, 4},
        {"both_three_subnets", BROADCAST_BOTH, 3, 7},
    };
    for (const auto& row : rows)
    {
        std::vector<std::uint32_t> addresses;
        std::set<std::uint32_t> wanted;
        for (int i = 0; i < row.subnets; ++i)
        {
            addresses.push_back(0x0A000001u + (static_cast<std::uint32_t>(i) << 8));
            if (row.mode != BROADCAST_CUSTOM)
                wanted.insert(0x0A0000FFu + (static_cast<std::uint32_t>(i) << 8));
        }
        if (row.mode != BROADCAST_CUSTOM)
            wanted.insert(ALL);
        if (row.mode != BROADCAST_STANDARD)
            wanted.insert(CUSTOM);

        const std::int32_t attempts = AttemptsToReachEveryTarget(row.mode, row.subnets);
        EXPECT_EQ(attempts, row.attempts) << row.name;
        for (const std::int32_t count : {attempts - 1, attempts})
        {
            CHostList hosts(addresses);
            CBroadcastPlan plan(hosts.Source());
            plan.SetCustomBroadcast(CUSTOM);
            plan.SetBroadcastMode(row.mode);
            std::set<std::uint32_t> reached;
            for (std::int32_t attempt = 0; attempt < count; ++attempt)
                reached.insert(GetSearchAddress(attempt, plan));
            EXPECT_EQ(reached == wanted, count == attempts)
                << row.name << " after " << count << " attempts";
        }
    }
}
