#pragma once

#include "search/BroadcastTargets.h"
#include "search/SubnetRotation.h"

#include <atomic>
#include <cstdint>

// What the search and the actions send where: the broadcast mode, the custom broadcast address
// and the subnet rotation. It needs no window: the main window, the command line and the watch
// each hold one, and every worker that takes a destination shares its holder's.
class CBroadcastPlan
{
public:
    // `hostAddresses` empty: the computer's own addresses (platform::GetHostAddresses).
    explicit CBroadcastPlan(CSubnetRotation::HostAddressSource hostAddresses = {});
    // A copy carries the settings and the rotation as they are now; each then goes its own way.
    CBroadcastPlan(const CBroadcastPlan& other);
    CBroadcastPlan& operator=(const CBroadcastPlan&) = delete;

    // Each read and write is atomic; a writer of both writes the address before the mode, so
    // that a reader of the new mode finds its address. Modes other than 1, 2 and 4 are refused.
    std::uint32_t GetCustomBroadcast() const;
    void SetCustomBroadcast(std::uint32_t address);
    std::int32_t GetBroadcastMode() const;
    void SetBroadcastMode(std::int32_t mode);

    // The subnet broadcasts that every destination of this plan takes from.
    CSubnetRotation& SubnetRotation() { return m_SubnetRotation; }
    const CSubnetRotation& SubnetRotation() const { return m_SubnetRotation; }

    // The values of the window's opening: mode 2, 255.255.255.255, an empty rotation.
    void Reset();

private:
    std::atomic<std::int32_t> m_nBroadcastMode{BROADCAST_STANDARD};
    std::atomic<std::uint32_t> m_dwCustomBroadcast{ALL_ONES_BROADCAST};
    CSubnetRotation m_SubnetRotation;
};
