#pragma once

#include "search/BroadcastTargets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// The subnet broadcasts of the computer's own addresses, taken one at a time from the end
// and read afresh once used up. Every worker that takes a destination shares one rotation,
// and each take is indivisible against every other take.
class CSubnetRotation
{
public:
    using HostAddressSource = std::function<std::vector<std::uint32_t>()>;

    // `hostAddresses` empty: the computer's own addresses (platform::GetHostAddresses).
    explicit CSubnetRotation(HostAddressSource hostAddresses = {});
    // The same source and the entries not yet taken, copied under the other's lock.
    CSubnetRotation(const CSubnetRotation& other);
    CSubnetRotation& operator=(const CSubnetRotation&) = delete;

    // The next subnet broadcast, refilling the rotation when it is used up; 255.255.255.255
    // when the computer has no address (the count is then -1, and the next take tries again).
    std::uint32_t PopSubnetBroadcast();
    // Rebuilds the rotation from the computer's current addresses; true when one was stored.
    bool RefillSubnetBroadcasts();
    std::int32_t GetSubnetCount() const;
    // Empties the rotation, as the window's opening does; the next take refills it.
    void Reset();

private:
    bool RefillSubnetBroadcastsLocked();

    const HostAddressSource m_HostAddresses;
    mutable std::mutex m_SubnetLock;
    std::array<std::uint32_t, MAX_SUBNET_BROADCASTS> m_dwSubnetBroadcasts{};
    std::int32_t m_nSubnetCount = 0; // entries 0 .. m_nSubnetCount - 1 are not yet taken
};
