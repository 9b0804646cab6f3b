/*
 * Decides whether a device is on one of the computer's networks and puts those networks into
 * words. The constructor gives each host address an assumed mask; Contains compares under that
 * mask and then under the device's own, while Describe prints the assumed networks only.
 */
#include "search/HostNetworks.h"

#include "search/DeviceList.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr std::uint32_t LINK_LOCAL_NETWORK = 0xA9FE0000u; // 169.254.0.0/16
constexpr std::uint32_t MASK_16 = 0xFFFF0000u;
constexpr std::uint32_t MASK_24 = 0xFFFFFF00u;

bool IsPrefixMask(std::uint32_t mask)
{
    return mask != 0 && std::countl_one(mask) + std::countr_zero(mask) == 32;
}

std::uint32_t UsableMask(std::uint32_t mask)
{
    return IsPrefixMask(mask) ? mask : MASK_24;
}
} // namespace

CHostNetworks::CHostNetworks(const std::vector<std::uint32_t>& hostAddresses) : m_bRead(true)
{
    for (const std::uint32_t address : hostAddresses)
    {
        if ((address & MASK_24) == 0) // 0.0.0.x: no network, as the subnet broadcasts skip it
            continue;
        const std::uint32_t mask = (address & MASK_16) == LINK_LOCAL_NETWORK ? MASK_16 : MASK_24;
        // The whole host address is kept, not just its network, because Contains also masks it
        // with the device's netmask.
        m_Networks.push_back({address, mask});
    }
}

bool CHostNetworks::Contains(const Device_Description& device) const
{
    if (!m_bRead)
        return true;
    // A device whose mask is no prefix (0.0.0.0, or garbage) is judged by ours alone.
    const bool ownMaskUsable = IsPrefixMask(device.netmask);
    for (const Network& network : m_Networks)
    {
        if ((device.ipaddr & network.mask) == (network.address & network.mask))
            return true;
        if (ownMaskUsable && (device.ipaddr & device.netmask) == (network.address & device.netmask))
            return true;
    }
    return false;
}

std::string CHostNetworks::Describe() const
{
    std::vector<std::string> seen;
    std::string text;
    for (const Network& network : m_Networks)
    {
        std::string one = NetworkText(network.address, network.mask);
        if (std::find(seen.begin(), seen.end(), one) != seen.end())
            continue; // two addresses in one network
        text += (text.empty() ? "" : ", ") + one;
        seen.push_back(std::move(one));
    }
    return text.empty() ? "none" : text;
}

std::string NetworkText(std::uint32_t address, std::uint32_t mask)
{
    const std::uint32_t usable = UsableMask(mask);
    return FormatAddress(address & usable) + "/" + std::to_string(std::countl_one(usable));
}
