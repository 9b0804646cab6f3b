#include "search/DeviceMarks.h"

#include <algorithm>
#include <vector>

namespace
{
// "a", "a and b", "a, b and c"; past `limit` names, "a, b, c and 4 more".
std::string Names(const std::vector<std::string>& names, std::size_t limit)
{
    std::string text;
    const std::size_t shown = std::min(names.size(), limit);
    for (std::size_t i = 0; i < shown; ++i)
    {
        if (i > 0)
            text += (i + 1 == shown && shown == names.size()) ? " and " : ", ";
        text += names[i];
    }
    if (shown < names.size())
        text += " and " + std::to_string(names.size() - shown) + " more";
    return text;
}

std::vector<std::string> Dotted(const std::vector<std::uint32_t>& addresses)
{
    std::vector<std::string> dotted;
    for (const std::uint32_t address : addresses)
        dotted.push_back(FormatAddress(address));
    return dotted;
}

struct Partners
{
    std::vector<std::string> macs;        // sharing the device's address
    std::vector<std::uint32_t> addresses; // sharing its MAC text
};

Partners PartnersOf(const ListedDevice& listed)
{
    Partners partners;
    for (const DeviceConflict& conflict : listed.conflicts)
    {
        if (conflict.sameAddress)
            partners.macs.push_back(conflict.macaddr);
        else
            partners.addresses.push_back(conflict.ipaddr);
    }
    return partners;
}

// "same address as ..." and "same MAC as ...", as far as the device has them.
std::vector<std::string> ConflictPhrases(const ListedDevice& listed, std::size_t limit)
{
    const Partners partners = PartnersOf(listed);
    std::vector<std::string> phrases;
    if (!partners.macs.empty())
        phrases.push_back("same address as " + Names(partners.macs, limit));
    if (!partners.addresses.empty())
        phrases.push_back("same MAC as " + Names(Dotted(partners.addresses), limit));
    return phrases;
}

std::string DeviceNetwork(const Device_Description& device)
{
    return NetworkText(device.ipaddr, device.netmask);
}
} // namespace

std::string DeviceLine(const ListedDevice& listed)
{
    std::string line = DeviceLine(listed.device);
    for (const std::string& phrase : ConflictPhrases(listed, MAX_PARTNERS_NAMED))
        line += "  (" + phrase + ")";
    if (!listed.onLocalNetwork)
        line += std::string("  ") + NOT_ON_LOCAL_NETWORK_MARK;
    return line;
}

std::string ConflictWords(const ListedDevice& listed)
{
    std::string words;
    for (const std::string& phrase : ConflictPhrases(listed, listed.conflicts.size()))
        words += (words.empty() ? "" : "; ") + phrase;
    return words;
}

std::string SharedAddressWords(std::uint32_t address, const std::string& mac,
                               const std::vector<std::string>& partnerMacs)
{
    std::vector<std::string> macs{mac};
    macs.insert(macs.end(), partnerMacs.begin(), partnerMacs.end());
    return FormatAddress(address) + " is used by " + Names(macs, MAX_PARTNERS_NAMED + 1);
}

std::string SharedMacWords(const std::string& mac, std::uint32_t address,
                           const std::vector<std::uint32_t>& partnerAddresses)
{
    std::vector<std::string> addresses{FormatAddress(address)};
    for (const std::string& dotted : Dotted(partnerAddresses))
        addresses.push_back(dotted);
    return "MAC " + mac + " answers from " + Names(addresses, MAX_PARTNERS_NAMED + 1);
}

std::string DeviceMarksStatus(const ListedDevice& listed, const CHostNetworks& networks)
{
    const Device_Description& device = listed.device;
    const Partners partners = PartnersOf(listed);
    std::vector<std::string> says;
    if (!partners.macs.empty())
        says.push_back(SharedAddressWords(device.ipaddr, device.macaddr, partners.macs) +
                       ": give one of them another address on its web page, with the other "
                       "one unplugged");
    if (!partners.addresses.empty())
        says.push_back(SharedMacWords(device.macaddr, device.ipaddr, partners.addresses) +
                       ": two units with one MAC address, or one unit on two addresses; unplug "
                       "one to tell which");
    if (!listed.onLocalNetwork)
        says.push_back(FormatAddress(device.ipaddr) + " is on network " + DeviceNetwork(device) +
                       ", this computer on " + networks.Describe() +
                       ": give the device an address on one of these on its web page, or this "
                       "computer one on the device's network");
    std::string text;
    for (const std::string& one : says)
        text += (text.empty() ? "" : "; ") + one;
    return text;
}
