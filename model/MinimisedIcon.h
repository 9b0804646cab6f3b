#pragma once

namespace model
{
// Where a minimised window draws its icon along one side of a client area `client` long:
// centred, with the remainder halved toward zero, so an icon longer than the side starts at
// 0 or just before it.
constexpr int MinimisedIconOffset(int client, int icon)
{
    // C++ division truncates toward zero, as the rule asks: (30 - 32 + 1) / 2 is 0.
    return (client - icon + 1) / 2;
}
} // namespace model
