#pragma once

#include "discovery/DiscoveryProtocol.h"

#include <cstdint>
#include <string>

// One device as its reply describes it. Addresses are host order, most significant
// byte first in dotted form (192.168.1.10 is 0xC0A8010A).
struct Device_Description
{
    std::uint32_t ipaddr = 0;
    std::uint32_t netmask = 0;
    std::uint32_t gateway = 0;
    std::uint32_t iptype = 0;
    std::int32_t kind = DEVICE_KIND_OTHER;
    std::string macaddr;
    std::string desc;
    std::string type;
    std::string sn;

    bool operator==(const Device_Description&) const = default;
};
