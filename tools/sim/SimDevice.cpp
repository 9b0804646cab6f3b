/*
 * Device lists come from one of two sources here: a JSON array, checked field by field into
 * SimDevice objects, or a loop that derives each device's values from its index.
 * MakeDuplicateAddress can then alter a finished list so that its first two devices clash. The
 * JSON readers share one error string and return false at the first failure, which stops the load,
 * and LoadDevices puts the path and device index in front of the message. Hears and AnswersSearch
 * read fields filled in earlier, where an empty list or a zero bound means no restriction.
 */
#include "tools/sim/SimDevice.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>

namespace
{
// One row supplies the text parts of a generated device: its type, the start of its description
// and the letters before the dash in its serial number.
struct DeviceFamily
{
    const char* type;
    const char* place;
    const char* serialPrefix;
};

// Cycled through so that every generated site holds both families and strangers beside them.
constexpr std::array<DeviceFamily, 4> FAMILIES = {{
    {"TSQ", "Press line", "T5"},
    {"Corvane", "Dock door", "CV"},
    {"Vexa-R2", "Cold store", "VX"},
    {"TSQ", "Paint shop", "T5"},
}};

// Host numbers run from 10 to 209 in each subnet, so they fit one octet and stay clear of the
// gateway at 1.
constexpr int HOSTS_PER_SUBNET = 200;

// A missing optional field counts as success and leaves the address untouched, so the default from
// SimDevice stands. A field that is present must parse even when optional; a JSON null is rejected
// because it is not a string.
bool ReadAddressField(const nlohmann::json& object, const char* name, bool required,
                      std::uint32_t& address, std::string& error)
{
    const auto found = object.find(name);
    if (found == object.end())
    {
        if (required)
            error = std::string("missing \"") + name + "\"";
        return !required;
    }
    if (!found->is_string() || !ParseDottedAddress(found->get<std::string>(), address))
    {
        error = std::string("\"") + name + "\" is not a dotted IPv4 address";
        return false;
    }
    return true;
}

// Follows the same missing-field rule as ReadAddressField. An empty string is accepted, even for a
// required field.
bool ReadTextField(const nlohmann::json& object, const char* name, bool required, std::string& text,
                   std::string& error)
{
    const auto found = object.find(name);
    if (found == object.end())
    {
        if (required)
            error = std::string("missing \"") + name + "\"";
        return !required;
    }
    if (!found->is_string())
    {
        error = std::string("\"") + name + "\" is not a string";
        return false;
    }
    text = found->get<std::string>();
    return true;
}

// The file's UTF-8 as Latin-1 bytes, so a device can send what no UTF-8 text holds (E9 for é).
bool ToLatin1(const char* name, std::string& text, std::string& error)
{
    // The result is built aside, so text keeps its UTF-8 form if a later character fails.
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        // U+0080 to U+00FF are two bytes in UTF-8, led by C2 or C3. The lead's low two bits become
        // the top bits and the next byte gives the low six: C3 A9 yields C0 | 29 = E9. The ++i
        // consumes that second byte.
        if (c < 0x80)
            bytes += static_cast<char>(c);
        else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size())
            bytes += static_cast<char>(((c & 0x03) << 6) | (text[++i] & 0x3F));
        else
        {
            error = std::string("\"") + name + "\" has a character beyond U+00FF for Latin-1";
            return false;
        }
    }
    text = bytes;
    return true;
}

// A missing or empty array leaves answersTo empty, which Hears takes as every destination. One bad
// entry fails the whole device.
bool ReadAnswersTo(const nlohmann::json& object, SimDevice& device, std::string& error)
{
    const auto found = object.find("answers_to");
    if (found == object.end())
        return true;
    if (!found->is_array())
    {
        error = "\"answers_to\" is not an array of dotted IPv4 addresses";
        return false;
    }
    for (const auto& item : *found)
    {
        std::uint32_t address = 0;
        if (!item.is_string() || !ParseDottedAddress(item.get<std::string>(), address))
        {
            error = "\"answers_to\" holds something other than a dotted IPv4 address";
            return false;
        }
        device.answersTo.push_back(address);
    }
    return true;
}

bool ReadSearchBound(const nlohmann::json& object, const char* name, long long& bound,
                     std::string& error)
{
    const auto found = object.find(name);
    if (found == object.end())
        return true;
    // Zero is refused because SimDevice uses it for "no limit"; leaving the field out is how a
    // file asks for that. Negative numbers and fractions such as 1.0 fail the unsigned test.
    if (!found->is_number_unsigned() || found->get<std::uint64_t>() < 1 ||
        found->get<std::uint64_t>() > 1000000000U)
    {
        error = std::string("\"") + name + "\" is not a search number from 1";
        return false;
    }
    bound = found->get<long long>();
    return true;
}

bool ReadDevice(const nlohmann::json& object, SimDevice& device, std::string& error)
{
    if (!object.is_object())
    {
        error = "not an object";
        return false;
    }
    // The || chain stops at the first reader that fails, so error still holds that field's
    // message. Only ipaddr and macaddr are required.
    if (!ReadAddressField(object, "ipaddr", true, device.ipaddr, error) ||
        !ReadAddressField(object, "netmask", false, device.netmask, error) ||
        !ReadAddressField(object, "gateway", false, device.gateway, error) ||
        !ReadTextField(object, "macaddr", true, device.macaddr, error) ||
        !ReadTextField(object, "desc", false, device.desc, error) ||
        !ReadTextField(object, "type", false, device.type, error) ||
        !ReadTextField(object, "sn", false, device.sn, error) ||
        !ReadAnswersTo(object, device, error) ||
        !ReadSearchBound(object, "from_search", device.fromSearch, error) ||
        !ReadSearchBound(object, "until_search", device.untilSearch, error))
        return false;
    // Runs after the text fields are read, since it converts them in place. False has the same
    // effect as leaving the field out.
    if (const auto latin1 = object.find("latin1"); latin1 != object.end())
    {
        if (!latin1->is_boolean())
        {
            error = "\"latin1\" is not true or false";
            return false;
        }
        if (latin1->get<bool>() &&
            (!ToLatin1("macaddr", device.macaddr, error) || !ToLatin1("desc", device.desc, error) ||
             !ToLatin1("type", device.type, error) || !ToLatin1("sn", device.sn, error)))
            return false;
    }
    if (const auto iptype = object.find("iptype"); iptype != object.end())
    {
        // The range is tested on 64 bits, before the value is narrowed to 32.
        if (!iptype->is_number_unsigned() || iptype->get<std::uint64_t>() > 0xFFFFFFFFU)
        {
            error = "\"iptype\" is not a number from 0 to 4294967295";
            return false;
        }
        device.iptype = iptype->get<std::uint32_t>();
    }
    if (const auto faults = object.find("faults"); faults != object.end())
    {
        if (!faults->is_array())
        {
            error = "\"faults\" is not an array of fault names";
            return false;
        }
        for (const auto& fault : *faults)
        {
            if (!fault.is_string())
            {
                error = "\"faults\" holds something other than a fault name";
                return false;
            }
            if (!AddFault(fault.get<std::string>(), device.faults, error))
                return false;
        }
    }
    return true;
}
} // namespace

bool SimDevice::Hears(std::uint32_t destination) const
{
    return answersTo.empty() ||
           std::find(answersTo.begin(), answersTo.end(), destination) != answersTo.end();
}

bool SimDevice::AnswersSearch(long long search) const
{
    // Both bounds are inclusive and independent: 3 and 5 admit searches 3, 4 and 5, while 3 and 0
    // admit everything from 3 on.
    return (fromSearch == 0 || search >= fromSearch) && (untilSearch == 0 || search <= untilSearch);
}

std::string DottedAddress(std::uint32_t address)
{
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text.data();
}

bool ParseDottedAddress(const std::string& text, std::uint32_t& address)
{
    in_addr parsed{};
    // inet_pton takes only the four-number form, unlike inet_aton's shorthands.
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    // inet_pton stores network order, while SimDevice and the shifts in DottedAddress work in host
    // order. On failure the caller's address is not written.
    address = ntohl(parsed.s_addr);
    return true;
}

// The same count gives the same devices each time, as everything derives from the index. The count
// must not be negative, because it is converted to an unsigned size for reserve.
std::vector<SimDevice> GenerateDevices(int count)
{
    std::vector<SimDevice> devices;
    devices.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index)
    {
        const DeviceFamily& family = FAMILIES[static_cast<std::size_t>(index) % FAMILIES.size()];
        const auto subnet = static_cast<std::uint32_t>(1 + index / HOSTS_PER_SUBNET);
        const auto host = static_cast<std::uint32_t>(10 + index % HOSTS_PER_SUBNET);
        const auto number = static_cast<unsigned>(index + 1);

        SimDevice device;
        device.ipaddr = 0xC0A80000U | (subnet << 8) | host;
        device.netmask = 0xFFFFFF00U;
        device.gateway = 0xC0A80000U | (subnet << 8) | 1U;
        device.iptype = 1;
        std::array<char, 32> text{};
        // The one-based number fills the last three bytes, so device 300 (hex 12c) gets
        // 02:1a:2b:00:01:2c.
        std::snprintf(text.data(), text.size(), "02:1a:2b:%02x:%02x:%02x", (number >> 16) & 0xFF,
                      (number >> 8) & 0xFF, number & 0xFF);
        device.macaddr = text.data();
        std::snprintf(text.data(), text.size(), "%s %u", family.place, number);
        device.desc = text.data();
        device.type = family.type;
        std::snprintf(text.data(), text.size(), "%s-%05u", family.serialPrefix, number);
        device.sn = text.data();
        devices.push_back(std::move(device));
    }
    return devices;
}

bool LoadDevices(const std::string& path, std::vector<SimDevice>& devices, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = path + ": cannot be read";
        return false;
    }
    // The false argument turns off parse exceptions; bad JSON comes back as a discarded value,
    // tested next.
    const nlohmann::json document = nlohmann::json::parse(file, nullptr, false);
    if (document.is_discarded())
    {
        error = path + ": not valid JSON";
        return false;
    }
    if (!document.is_array())
    {
        error = path + ": expected an array of device objects";
        return false;
    }
    if (document.size() > static_cast<std::size_t>(MAX_SIM_DEVICES))
    {
        error = path + ": more than " + std::to_string(MAX_SIM_DEVICES) + " devices";
        return false;
    }
    // Failures before this point leave the caller's list as it was. A bad device later on leaves
    // the ones read before it in the list, so use the list only when the result is true.
    devices.clear();
    for (std::size_t index = 0; index < document.size(); ++index)
    {
        SimDevice device;
        if (!ReadDevice(document[index], device, error))
        {
            // The index counts from 0, matching the position in the JSON array.
            error = path + ": device " + std::to_string(index) + ": " + error;
            return false;
        }
        devices.push_back(std::move(device));
    }
    return true;
}

void MakeDuplicateAddress(std::vector<SimDevice>& devices)
{
    if (devices.empty())
        return;
    if (devices.size() == 1)
    {
        // The twin shares the original's MAC text at first, so it always reaches the change at the
        // end of this function.
        SimDevice twin = devices.front();
        twin.desc += " twin";
        devices.push_back(std::move(twin));
    }
    // Taken after the push_back above, which may move the elements and would invalidate an earlier
    // reference.
    SimDevice& second = devices[1];
    second.ipaddr = devices[0].ipaddr;
    // Devices whose MAC texts already differ, as generated ones do, need only the shared address.
    // For a twin of the first generated device, the final 1 becomes 0.
    if (second.macaddr != devices[0].macaddr)
        return;
    // Flipping a bit of the last character keeps the MAC text's length and makes it differ.
    if (second.macaddr.empty())
        second.macaddr = "02:00:00:00:00:01";
    else
        second.macaddr.back() = static_cast<char>(second.macaddr.back() ^ 0x01);
}
