#pragma once

#include "discovery/DeviceDescription.h"

#include <cstdint>
#include <string>
#include <vector>

// This computer's IPv4 networks as the search reaches them: each address stands for its /24
// network, a link-local one for 169.254.0.0/16, as the subnet broadcasts count them. The
// system's address list gives no masks everywhere, so a device's own mask is heeded too: a
// device on a wider network that holds one of the computer's addresses is on it.
class CHostNetworks
{
public:
    // Not read yet: every device counts as on the computer's networks.
    CHostNetworks() = default;
    explicit CHostNetworks(const std::vector<std::uint32_t>& hostAddresses);

    bool Contains(const Device_Description& device) const;
    // "10.77.0.0/24, 169.254.0.0/16", or "none".
    std::string Describe() const;
    bool IsRead() const { return m_bRead; }

private:
    struct Network
    {
        std::uint32_t address; // a host address of the computer
        std::uint32_t mask;
    };
    std::vector<Network> m_Networks;
    bool m_bRead = false;
};

// The network of `address` under `mask`, as "a.b.c.d/n"; a mask that is no prefix counts as /24.
std::string NetworkText(std::uint32_t address, std::uint32_t mask);
