#pragma once

#include <cstdint>

class CBroadcastPlan;

constexpr std::int32_t BROADCAST_CUSTOM = 1;
constexpr std::int32_t BROADCAST_STANDARD = 2;
constexpr std::int32_t BROADCAST_BOTH = 4;

constexpr std::uint32_t ALL_ONES_BROADCAST = 0xFFFFFFFFu;
constexpr int MAX_SUBNET_BROADCASTS = 64;

// The destination of a request with the given attempt number, by the broadcast mode of
// `plan`, whose subnet rotation gives the subnet broadcasts: the search passes its running
// attempt number, a reset or a locate passes 0.
std::uint32_t GetSearchAddress(std::int32_t attempt, CBroadcastPlan& plan);

// How many attempts, from attempt 0 with the subnet rotation holding `subnetEntries` entries,
// send at least once to each destination of `mode`: 255.255.255.255 and every entry of the
// rotation in the standard mode, the custom address as well in both, the custom address alone
// in the custom mode.
std::int32_t AttemptsToReachEveryTarget(std::int32_t mode, std::int32_t subnetEntries);
