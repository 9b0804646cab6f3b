/*
 * Keeps the broadcast mode and the custom address in two separate atomics beside the subnet
 * rotation, with no lock over the three. Only the order of access ties mode and address together:
 * Reset stores the address first, and the copy loads the mode first.
 */
#include "search/BroadcastPlan.h"

#include <utility>

CBroadcastPlan::CBroadcastPlan(CSubnetRotation::HostAddressSource hostAddresses)
    : m_SubnetRotation(std::move(hostAddresses))
{
}

// Atomics cannot be copied, so each value is loaded, in the order the members are declared.
CBroadcastPlan::CBroadcastPlan(const CBroadcastPlan& other)
    : m_nBroadcastMode(other.m_nBroadcastMode.load()),
      m_dwCustomBroadcast(other.m_dwCustomBroadcast.load()),
      m_SubnetRotation(other.m_SubnetRotation)
{
}

std::uint32_t CBroadcastPlan::GetCustomBroadcast() const
{
    return m_dwCustomBroadcast;
}

void CBroadcastPlan::SetCustomBroadcast(std::uint32_t address)
{
    m_dwCustomBroadcast = address;
}

std::int32_t CBroadcastPlan::GetBroadcastMode() const
{
    return m_nBroadcastMode;
}

void CBroadcastPlan::SetBroadcastMode(std::int32_t mode)
{
    // Every reader relies on the mode being one of these three.
    if (mode == BROADCAST_CUSTOM || mode == BROADCAST_STANDARD || mode == BROADCAST_BOTH)
        m_nBroadcastMode = mode;
}

void CBroadcastPlan::Reset()
{
    m_dwCustomBroadcast = ALL_ONES_BROADCAST; // the address before the mode, as everywhere
    m_nBroadcastMode = BROADCAST_STANDARD;
    m_SubnetRotation.Reset();
}
