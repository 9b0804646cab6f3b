#pragma once

#include "discovery/DeviceDescription.h"
#include "search/ParvexState.h"
#include "support/RecordingWindow.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The computer's addresses as a test wants them, and how often the search asked for them.
class CHostList
{
public:
    explicit CHostList(std::vector<std::uint32_t> addresses = {})
        : m_Addresses(std::move(addresses))
    {
    }

    void Set(std::vector<std::uint32_t> addresses)
    {
        std::lock_guard lock(m_Lock);
        m_Addresses = std::move(addresses);
    }
    int Calls() const { return m_nCalls; }

    CSubnetRotation::HostAddressSource Source()
    {
        return [this]
        {
            ++m_nCalls;
            std::lock_guard lock(m_Lock);
            return m_Addresses;
        };
    }

private:
    std::mutex m_Lock;
    std::vector<std::uint32_t> m_Addresses;
    std::atomic<int> m_nCalls{0};
};

inline Device_Description MakeDevice(std::uint32_t ipaddr, std::string mac,
                                     std::string desc = "Press line 3", std::string type = "TSQ",
                                     std::string sn = "A17-22", std::uint32_t netmask = 0xFFFFFF00,
                                     std::uint32_t gateway = 0xC0A80101)
{
    Device_Description device;
    device.ipaddr = ipaddr;
    device.netmask = netmask;
    device.gateway = gateway;
    device.iptype = 1;
    device.kind = type == "TSQ" ? DEVICE_KIND_T5 : DEVICE_KIND_OTHER;
    device.macaddr = std::move(mac);
    device.desc = std::move(desc);
    device.type = std::move(type);
    device.sn = std::move(sn);
    return device;
}
