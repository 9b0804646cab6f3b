#include "tools/sim/SimFaults.h"

#include <algorithm>
#include <charconv>

namespace
{
enum class FaultArgument
{
    None,
    Tag,
    OptionalTag,
    OptionalBytes,
};

struct FaultEntry
{
    std::string_view name;
    FaultArgument argument;
    std::string_view usage;
    std::string_view help;
};

constexpr std::array<FaultEntry, 8> FAULTS = {{
    {"no-zero", FaultArgument::None, "no-zero", "a reply is its text alone, with no zero byte"},
    {"oversize", FaultArgument::OptionalBytes, "oversize[=BYTES]",
     "a reply is padded to BYTES bytes (default 600)"},
    {"missing-tag", FaultArgument::Tag, "missing-tag=TAG",
     "a reply leaves out element TAG (repeatable)"},
    {"long-value", FaultArgument::OptionalTag, "long-value[=TAG]",
     "TAG's value (default desc) is stretched to 80 characters"},
    {"duplicate-address", FaultArgument::None, "duplicate-address",
     "the second device takes the first one's address (a twin is added to a single device)"},
    {"upper-echo", FaultArgument::None, "upper-echo",
     "a locate echo carries its digits in upper case"},
    {"no-echo", FaultArgument::None, "no-echo", "locate requests go unanswered"},
    {"foreign-first", FaultArgument::None, "foreign-first",
     "the device's search reply goes out just before its locate echo"},
}};

bool ReadTag(std::string_view text, int& tag, std::string& error)
{
    tag = FindSimTag(text);
    if (tag >= 0)
        return true;
    error = "unknown element '" + std::string(text) +
            "'; one of ipaddr netmask gateway iptype macaddr desc type sn";
    return false;
}

void Apply(std::string_view name, int tag, int bytes, SimFaults& faults)
{
    if (name == "no-zero")
        faults.noZeroByte = true;
    else if (name == "oversize")
        faults.oversizeBytes = bytes;
    else if (name == "missing-tag")
        faults.missingTags = static_cast<std::uint8_t>(faults.missingTags | (1U << tag));
    else if (name == "long-value")
        faults.longTags = static_cast<std::uint8_t>(faults.longTags | (1U << tag));
    else if (name == "duplicate-address")
        faults.duplicateAddress = true;
    else if (name == "upper-echo")
        faults.upperCaseEcho = true;
    else if (name == "no-echo")
        faults.noEcho = true;
    else if (name == "foreign-first")
        faults.foreignFirst = true;
}
} // namespace

int FindSimTag(std::string_view name)
{
    for (int tag = 0; tag < SIM_TAG_COUNT; ++tag)
        if (SIM_TAG_NAMES[static_cast<std::size_t>(tag)] == name)
            return tag;
    return -1;
}

void SimFaults::Merge(const SimFaults& other)
{
    noZeroByte = noZeroByte || other.noZeroByte;
    if (other.oversizeBytes != 0)
        oversizeBytes = other.oversizeBytes;
    missingTags = static_cast<std::uint8_t>(missingTags | other.missingTags);
    longTags = static_cast<std::uint8_t>(longTags | other.longTags);
    duplicateAddress = duplicateAddress || other.duplicateAddress;
    upperCaseEcho = upperCaseEcho || other.upperCaseEcho;
    noEcho = noEcho || other.noEcho;
    foreignFirst = foreignFirst || other.foreignFirst;
}

bool AddFault(std::string_view text, SimFaults& faults, std::string& error)
{
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const bool hasArgument = equals != std::string_view::npos;
    const std::string_view argument = hasArgument ? text.substr(equals + 1) : std::string_view{};

    for (const FaultEntry& entry : FAULTS)
    {
        if (entry.name != name)
            continue;
        int tag = SIM_TAG_DESC;
        int bytes = DEFAULT_OVERSIZE_BYTES;
        switch (entry.argument)
        {
        case FaultArgument::None:
            if (hasArgument)
            {
                error = "fault '" + std::string(name) + "' takes no argument";
                return false;
            }
            break;
        case FaultArgument::Tag:
            if (!hasArgument)
            {
                error = "fault '" + std::string(name) +
                        "' needs an element: " + std::string(entry.usage);
                return false;
            }
            if (!ReadTag(argument, tag, error))
                return false;
            break;
        case FaultArgument::OptionalTag:
            if (hasArgument && !ReadTag(argument, tag, error))
                return false;
            break;
        case FaultArgument::OptionalBytes:
            if (hasArgument)
            {
                const auto [end, problem] =
                    std::from_chars(argument.data(), argument.data() + argument.size(), bytes);
                if (problem != std::errc{} || end != argument.data() + argument.size() ||
                    bytes < 1 || bytes > MAX_UDP_PAYLOAD)
                {
                    error = "oversize needs a byte count from 1 to 65507";
                    return false;
                }
            }
            break;
        }
        Apply(name, tag, bytes, faults);
        return true;
    }
    error = "unknown fault '" + std::string(name) + "'";
    return false;
}

std::string FaultHelp()
{
    std::string help = "Faults (--fault NAME, repeatable; also \"faults\": [...] per device in a "
                       "device file):\n";
    for (const FaultEntry& entry : FAULTS)
    {
        std::string line = "  " + std::string(entry.usage);
        line.resize(std::max<std::size_t>(line.size() + 1, 22), ' ');
        help += line + std::string(entry.help) + "\n";
    }
    return help;
}
