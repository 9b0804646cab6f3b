#include "cli/SearchDiagnosis.h"

#include "model/DeviceFormats.h"
#include "search/BroadcastTargets.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace
{
bool IsLoopbackOrNone(std::uint32_t address)
{
    return (address >> 24) == 127 || (address & 0xFFFFFF00u) == 0;
}
} // namespace

std::vector<std::string> ConflictLines(const std::vector<ListedDevice>& devices)
{
    // Grouped by address and by MAC text, so a full list of 65,536 devices costs one pass
    // rather than a comparison of every pair.
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> byAddress;
    std::unordered_map<std::string, std::vector<std::size_t>> byMac;
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        byAddress[devices[i].device.ipaddr].push_back(i);
        byMac[devices[i].device.macaddr].push_back(i);
    }

    std::vector<std::string> lines;
    std::vector<std::size_t> partners; // of device i, later in the list, in list order
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const Device_Description& a = devices[i].device;
        partners.clear();
        for (const auto* group : {&byAddress[a.ipaddr], &byMac[a.macaddr]})
            std::copy_if(group->begin(), group->end(), std::back_inserter(partners),
                         [i](std::size_t j) { return j > i; });
        std::sort(partners.begin(), partners.end());
        for (const std::size_t j : partners)
        {
            const Device_Description& b = devices[j].device;
            if (a.ipaddr == b.ipaddr && a.macaddr != b.macaddr)
                lines.push_back(FormatAddress(a.ipaddr) +
                                " is used by two devices: " + model::VisibleDeviceText(a.macaddr) +
                                " and " + model::VisibleDeviceText(b.macaddr));
            else if (a.macaddr == b.macaddr && a.ipaddr != b.ipaddr)
                lines.push_back("MAC " + model::VisibleDeviceText(a.macaddr) + " answers from " +
                                FormatAddress(a.ipaddr) + " and " + FormatAddress(b.ipaddr));
        }
    }
    return lines;
}

std::vector<std::string> NoDeviceReasons(const NoDeviceFacts& facts)
{
    std::vector<std::string> reasons;
    if (std::all_of(facts.hostAddresses.begin(), facts.hostAddresses.end(), IsLoopbackOrNone))
        reasons.push_back("this computer has no IPv4 network but loopback: connect it to the "
                          "devices' network, or give its network card an IPv4 address");

    const bool sendsCustom = facts.broadcastMode != BROADCAST_STANDARD;
    std::string customError;
    std::size_t failed = 0;
    std::string lastError;
    for (const SearchCycleReport& cycle : facts.cycles)
    {
        if (cycle.sent)
            continue;
        ++failed;
        lastError = cycle.sendError;
        if (sendsCustom && cycle.destination == facts.customBroadcast && customError.empty())
            customError = cycle.sendError;
    }
    if (!customError.empty())
        reasons.push_back("no route of this computer reaches the custom address " +
                          FormatAddress(facts.customBroadcast) + " (" + customError +
                          "): check the address, or connect the VPN that leads there");
    const bool allFailed = !facts.cycles.empty() && failed == facts.cycles.size();
    if (allFailed && (customError.empty() || facts.broadcastMode != BROADCAST_CUSTOM))
        reasons.push_back("no search request could be sent (" + lastError + ")");
    if (reasons.empty())
        reasons.push_back("no device answered: a firewall on this computer may drop the "
                          "replies (allow UDP for parvex-cli), or the devices are on another "
                          "network, which --mode custom --custom ADDRESS reaches (ADDRESS: that "
                          "network's broadcast address, such as 192.168.1.255)");
    return reasons;
}
