/*
 * Turns what the search knows of a device into text: the marks on its list line and the longer
 * sentences for the status line. Conflicts are first split into partner MAC texts and partner
 * addresses, and both the short phrases and the full sentences are built from that split, so a
 * mark and its explanation agree. Answer marks and statuses come from the answer record instead.
 * An empty mark or status means there is nothing to say.
 */
#include "search/DeviceMarks.h"

#include <algorithm>
#include <ctime>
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
        // The last name gets " and " only when no name is left out, as otherwise the count takes
        // that place: seven names with a limit of 3 give "a, b, c", then " and 4 more".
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
        // A partner is named by what differs from the device: by its MAC text when the address is
        // shared, otherwise by its address.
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
    // Calls the overload for a bare description, which gives the unmarked line; conflicts are
    // appended before the network mark.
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
    // Neither partner list can be longer than the list of conflicts, so this limit never cuts a
    // name.
    for (const std::string& phrase : ConflictPhrases(listed, listed.conflicts.size()))
        words += (words.empty() ? "" : "; ") + phrase;
    return words;
}

std::string SharedAddressWords(std::uint32_t address, const std::string& mac,
                               const std::vector<std::string>& partnerMacs)
{
    // The device's own MAC takes the first place, so the limit below is one higher than for a
    // mark: with five partners, both name three of them and end in "and 2 more".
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

// Builds one part per kind of mark, in the order the marks have on the line, each with its own
// advice. An unmarked device adds no part, so the text stays empty.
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
    // The entry's stored flag decides here; `networks` only supplies the words, so it must come
    // from the reading that set the flag or the sentence may contradict itself.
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

std::string LocalClockTime(std::chrono::system_clock::time_point when)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // Both calls fill this local tm instead of the buffer localtime shares between threads; note
    // that their arguments run in opposite orders.
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char text[16] = {};
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::string AnswerMark(const AnswerRecord& record)
{
    // The reset is tested before `answering`, so its mark shows whichever value that flag has.
    // AnswerStatus tests in the same order, which keeps line and status line in step.
    if (record.resetSent)
        return "(reset sent " + LocalClockTime(*record.resetSent) + ")";
    if (!record.answering)
        return "(no answer since " + LocalClockTime(record.lastAnswer) + ")";
    return "";
}

std::string AnswerStatus(const Device_Description& device, const AnswerRecord& record)
{
    const std::string who = device.macaddr + " at " + FormatAddress(device.ipaddr);
    if (record.resetSent)
        return "A reset was sent to " + who + " at " + LocalClockTime(*record.resetSent) +
               "; its line shows it back once it answers, usually within 30 seconds";
    if (!record.answering)
        return who + " has not answered since " + LocalClockTime(record.lastAnswer) +
               ": check that it has power and its network cable is plugged in, and whether its "
               "address has changed (a new address lists it anew)";
    return "";
}

std::string BackFromResetStatus(const Device_Description& device,
                                std::chrono::steady_clock::duration afterReset)
{
    // The cast drops fractions, so 42.9 s reads "42 s". From two minutes on the text splits: 119
    // gives "119 s", 125 gives "2 min 5 s".
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(afterReset).count();
    const std::string after = seconds < 120 ? std::to_string(seconds) + " s"
                                            : std::to_string(seconds / 60) + " min " +
                                                  std::to_string(seconds % 60) + " s";
    return device.macaddr + " at " + FormatAddress(device.ipaddr) + " is back, " + after +
           " after its reset";
}
