#include "search/SubnetRotation.h"

#include "platform/HostAddresses.h"

namespace
{
constexpr std::uint32_t LINK_LOCAL_NETWORK = 0xA9FE0000u;     // 169.254.0.0/16
constexpr std::uint32_t LINK_LOCAL_BROADCAST = 0xA9FEFFFFu;   // 169.254.255.255
constexpr std::uint32_t ZERO_NETWORK_BROADCAST = 0x000000FFu; // what 0.0.0.x would give

// The broadcast address that stands for one of the computer's addresses: every network
// counts as a /24, except link-local, which is a /16.
std::uint32_t SubnetBroadcastOf(std::uint32_t address)
{
    const std::uint32_t network = address & 0xFFFFFF00u;
    if ((network & 0xFFFF0000u) == LINK_LOCAL_NETWORK)
        return LINK_LOCAL_BROADCAST;
    return network + 255u;
}
} // namespace

CSubnetRotation::CSubnetRotation(HostAddressSource hostAddresses)
    : m_HostAddresses(hostAddresses ? std::move(hostAddresses)
                                    : HostAddressSource(platform::GetHostAddresses))
{
}

CSubnetRotation::CSubnetRotation(const CSubnetRotation& other)
    : m_HostAddresses(other.m_HostAddresses)
{
    std::lock_guard lock(other.m_SubnetLock);
    m_dwSubnetBroadcasts = other.m_dwSubnetBroadcasts;
    m_nSubnetCount = other.m_nSubnetCount;
}

std::uint32_t CSubnetRotation::PopSubnetBroadcast()
{
    std::lock_guard lock(m_SubnetLock);
    std::uint32_t result = ALL_ONES_BROADCAST;
    if (m_nSubnetCount >= 1)
        result = m_dwSubnetBroadcasts[static_cast<std::size_t>(m_nSubnetCount - 1)];
    else if (RefillSubnetBroadcastsLocked())
        result = m_dwSubnetBroadcasts[static_cast<std::size_t>(m_nSubnetCount - 1)];
    // Also after a refill that found nothing: -1 makes the next take try again.
    --m_nSubnetCount;
    return result;
}

bool CSubnetRotation::RefillSubnetBroadcasts()
{
    std::lock_guard lock(m_SubnetLock);
    return RefillSubnetBroadcastsLocked();
}

bool CSubnetRotation::RefillSubnetBroadcastsLocked()
{
    m_nSubnetCount = 0;
    for (const std::uint32_t address : m_HostAddresses())
    {
        const std::uint32_t entry = SubnetBroadcastOf(address);
        m_dwSubnetBroadcasts[static_cast<std::size_t>(m_nSubnetCount)] = entry;
        if (entry != ZERO_NETWORK_BROADCAST) // an address 0.0.0.x is no network of ours
            ++m_nSubnetCount;
        if (m_nSubnetCount == MAX_SUBNET_BROADCASTS)
            return true;
    }
    return m_nSubnetCount > 0;
}

std::int32_t CSubnetRotation::GetSubnetCount() const
{
    std::lock_guard lock(m_SubnetLock);
    return m_nSubnetCount;
}

void CSubnetRotation::Reset()
{
    std::lock_guard lock(m_SubnetLock);
    m_nSubnetCount = 0;
}
