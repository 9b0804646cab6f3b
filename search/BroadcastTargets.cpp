#include "search/BroadcastTargets.h"

#include "search/BroadcastPlan.h"

#include <algorithm>

namespace
{
enum class Target
{
    AllOnes,
    Subnet, // one take from the subnet rotation
    Custom
};

// The fixed pattern of each mode: custom always; standard all-ones, subnet, subnet; both
// subnet, custom, all-ones, subnet, all-ones, custom.
Target TargetOfAttempt(std::int32_t mode, std::int32_t attempt)
{
    switch (mode)
    {
    case BROADCAST_CUSTOM:
        return Target::Custom;
    case BROADCAST_BOTH:
        if (attempt % 3 == 0)
            return Target::Subnet;
        return attempt % 2 == 0 ? Target::AllOnes : Target::Custom;
    default:
        return attempt % 3 == 0 ? Target::AllOnes : Target::Subnet;
    }
}
} // namespace

std::uint32_t GetSearchAddress(std::int32_t attempt, CBroadcastPlan& plan)
{
    // The mode first, then the address: the settings dialog writes them the other way round,
    // so a new mode always comes with its address.
    switch (TargetOfAttempt(plan.GetBroadcastMode(), attempt))
    {
    case Target::Custom:
        return plan.GetCustomBroadcast();
    case Target::Subnet:
        return plan.SubnetRotation().PopSubnetBroadcast();
    default:
        return ALL_ONES_BROADCAST;
    }
}

std::int32_t AttemptsToReachEveryTarget(std::int32_t mode, std::int32_t subnetEntries)
{
    const bool allOnesWanted = mode != BROADCAST_CUSTOM;
    const bool customWanted = mode != BROADCAST_STANDARD;
    std::int32_t subnetTakesWanted = mode == BROADCAST_CUSTOM ? 0 : std::max(subnetEntries, 0);
    bool allOnesSeen = !allOnesWanted;
    bool customSeen = !customWanted;
    std::int32_t attempts = 0;
    while (!allOnesSeen || !customSeen || subnetTakesWanted > 0)
    {
        switch (TargetOfAttempt(mode, attempts++))
        {
        case Target::AllOnes:
            allOnesSeen = true;
            break;
        case Target::Custom:
            customSeen = true;
            break;
        case Target::Subnet:
            // A take from an empty rotation sends to 255.255.255.255.
            if (subnetEntries <= 0)
                allOnesSeen = true;
            --subnetTakesWanted;
            break;
        }
    }
    return attempts;
}
