#pragma once

#include <cstdint>

class CParvexState;

constexpr std::int32_t BROADCAST_CUSTOM = 1;
constexpr std::int32_t BROADCAST_STANDARD = 2;
constexpr std::int32_t BROADCAST_BOTH = 4;

constexpr std::uint32_t ALL_ONES_BROADCAST = 0xFFFFFFFFu;
constexpr int MAX_SUBNET_BROADCASTS = 64;

// The destination of a request with the given attempt number, by the window's broadcast mode:
// the search passes its running attempt number, a reset or a locate passes 0.
std::uint32_t GetSearchAddress(std::int32_t attempt, CParvexState* window);
