/*
 * Words the outcome of a search for its user. ConflictLines goes through the listed devices once
 * and reports each conflicting pair. NoDeviceReasons looks at the computer's addresses, then at
 * the send errors of the cycles, and falls back on a general hint when neither explains the
 * silence.
 */
#include "cli/SearchDiagnosis.h"

#include "model/DeviceFormats.h"
#include "search/BroadcastTargets.h"
#include "search/DeviceMarks.h"

#include <algorithm>
#include <set>

namespace
{
bool IsLoopbackOrNone(std::uint32_t address)
{
    return (address >> 24) == 127 || (address & 0xFFFFFF00u) == 0;
}
} // namespace

std::vector<std::string> ConflictLines(const std::vector<ListedDevice>& devices)
{
    std::vector<std::string> lines;
    // Each pair is said once, at the first of its two devices in the list.
    std::set<DeviceIdentity> passed;
    for (const ListedDevice& listed : devices)
    {
        const Device_Description& device = listed.device;
        const std::string mac = model::VisibleDeviceText(device.macaddr);
        for (const DeviceConflict& partner : listed.conflicts)
        {
            // With A and B in conflict, A writes the line as B has not passed yet; B then finds A
            // here. The key needs both address and MAC, since the two devices share one of them.
            if (passed.contains({partner.ipaddr, partner.macaddr}))
                continue;
            lines.push_back(partner.sameAddress
                                ? SharedAddressWords(device.ipaddr, mac,
                                                     {model::VisibleDeviceText(partner.macaddr)})
                                : SharedMacWords(mac, device.ipaddr, {partner.ipaddr}));
        }
        passed.insert({device.ipaddr, device.macaddr});
    }
    return lines;
}

std::vector<std::string> NoDeviceReasons(const NoDeviceFacts& facts)
{
    std::vector<std::string> reasons;
    // True for an empty list as well, which is what a computer with nothing but loopback gives.
    if (std::all_of(facts.hostAddresses.begin(), facts.hostAddresses.end(), IsLoopbackOrNone))
        reasons.push_back("this computer has no IPv4 network but loopback: connect it to the "
                          "devices' network, or give its network card an IPv4 address");

    // In standard mode a failure is never put down to the custom address, even if a destination
    // equals it.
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
    // Without the first test, no cycles at all would count as all failed, 0 being equal to 0.
    const bool allFailed = !facts.cycles.empty() && failed == facts.cycles.size();
    // In custom mode the line above has already given the cause. In another mode that also sends
    // there, the failure of the other destinations is worth its own line.
    if (allFailed && (customError.empty() || facts.broadcastMode != BROADCAST_CUSTOM))
        reasons.push_back("no search request could be sent (" + lastError + ")");
    if (reasons.empty())
        reasons.push_back("no device answered: a firewall on this computer may drop the "
                          "replies (allow UDP for parvex-cli), or the devices are on another "
                          "network, which --mode custom --custom ADDRESS reaches (ADDRESS: that "
                          "network's broadcast address, such as 192.168.1.255)");
    return reasons;
}
