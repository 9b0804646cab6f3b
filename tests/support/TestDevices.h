#pragma once

// The one way tests make a device as a reply would describe it. The defaults are a typical
// T5 on 192.168.1.0/24; a test names what its case turns on.

#include "discovery/DeviceDescription.h"

#include <cstdint>
#include <optional>
#include <string>

// `kind` left out follows the type as a T5's reply does: "TSQ" is a T5, anything else OTHER.
inline Device_Description MakeDevice(std::uint32_t ipaddr, std::string mac,
                                     std::string desc = "Press line 3", std::string type = "TSQ",
                                     std::string sn = "A17-22", std::uint32_t netmask = 0xFFFFFF00,
                                     std::uint32_t gateway = 0xC0A80101, std::uint32_t iptype = 1,
                                     std::optional<std::int32_t> kind = std::nullopt)
{
    Device_Description device;
    device.ipaddr = ipaddr;
    device.netmask = netmask;
    device.gateway = gateway;
    device.iptype = iptype;
    device.kind = kind ? *kind : type == "TSQ" ? DEVICE_KIND_T5 : DEVICE_KIND_OTHER;
    device.macaddr = std::move(mac);
    device.desc = std::move(desc);
    device.type = std::move(type);
    device.sn = std::move(sn);
    return device;
}

// Units that share one address (10.77.0.50) with their own MAC texts, as the conflicting pair
// found in the field; C makes it three.
inline const Device_Description UNIT_A = MakeDevice(0x0A4D0032, "02:00:00:00:00:01", "A");
inline const Device_Description UNIT_B = MakeDevice(0x0A4D0032, "02:00:00:00:00:02", "B");
inline const Device_Description UNIT_C = MakeDevice(0x0A4D0032, "02:00:00:00:00:03", "C");
