#include "tools/sim/SimReplies.h"

#include "discovery/DiscoveryProtocol.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace
{
constexpr std::string_view RESET_WORD = "RESET";
constexpr std::size_t RESET_PAYLOAD_OFFSET = 1 + RESET_WORD.size();
constexpr std::size_t COMMAND_PAYLOAD_OFFSET = 2;

std::string TextFrom(std::span<const std::uint8_t> datagram, std::size_t offset)
{
    if (offset >= datagram.size())
        return {};
    const auto begin = datagram.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, datagram.end(), std::uint8_t{0});
    return std::string(begin, end);
}

std::string HexValue(const char* format, std::uint32_t number)
{
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), format, number);
    return text.data();
}

std::string ValueOf(const SimDevice& device, int tag)
{
    switch (tag)
    {
    case SIM_TAG_IPADDR:
        return HexValue("%08x", device.ipaddr);
    case SIM_TAG_NETMASK:
        return HexValue("%08x", device.netmask);
    case SIM_TAG_GATEWAY:
        return HexValue("%08x", device.gateway);
    case SIM_TAG_IPTYPE:
        return HexValue("%x", device.iptype);
    case SIM_TAG_MACADDR:
        return device.macaddr;
    case SIM_TAG_DESC:
        return device.desc;
    case SIM_TAG_TYPE:
        return device.type;
    default:
        return device.sn;
    }
}

// Numbers grow by leading zeros, so they still read as the same number; texts by a counting
// tail, so a reader can tell where a cut fell.
std::string Stretched(std::string value, int tag)
{
    const auto length = static_cast<std::size_t>(LONG_VALUE_LENGTH);
    if (value.size() >= length)
        return value;
    if (tag <= SIM_TAG_IPTYPE)
        return std::string(length - value.size(), '0') + value;
    while (value.size() < length)
        value.push_back(static_cast<char>('0' + value.size() % 10));
    return value;
}
} // namespace

SimRequest ClassifyRequest(std::span<const std::uint8_t> datagram)
{
    SimRequest request;
    if (datagram.size() < 2 || datagram[0] != REQUEST_LEAD_BYTE)
        return request;
    if (datagram[1] == CMD_SEARCH)
    {
        request.kind = SimRequestKind::Search;
    }
    else if (datagram[1] == CMD_LOCATE)
    {
        request.kind = SimRequestKind::Locate;
        request.payload = TextFrom(datagram, COMMAND_PAYLOAD_OFFSET);
    }
    else if (datagram.size() >= RESET_PAYLOAD_OFFSET &&
             std::memcmp(datagram.data() + 1, RESET_WORD.data(), RESET_WORD.size()) == 0)
    {
        request.kind = SimRequestKind::Reset;
        request.payload = TextFrom(datagram, RESET_PAYLOAD_OFFSET);
    }
    return request;
}

const char* RequestKindName(SimRequestKind kind)
{
    switch (kind)
    {
    case SimRequestKind::Search:
        return "search";
    case SimRequestKind::Reset:
        return "reset";
    case SimRequestKind::Locate:
        return "locate";
    default:
        return "unknown";
    }
}

SimDatagram BuildSearchReply(const SimDevice& device)
{
    const SimFaults& faults = device.faults;
    std::string text;
    for (int tag = 0; tag < SIM_TAG_COUNT; ++tag)
    {
        if (faults.IsMissing(tag))
            continue;
        const std::string_view name = SIM_TAG_NAMES[static_cast<std::size_t>(tag)];
        std::string value = ValueOf(device, tag);
        if (faults.IsLong(tag))
            value = Stretched(std::move(value), tag);
        text.append("<").append(name).append(">");
        text.append(value);
        text.append("</").append(name).append(">");
    }
    SimDatagram reply(text.begin(), text.end());
    if (!faults.noZeroByte)
        reply.push_back(0);
    // Padding with blanks keeps a reply without a zero byte free of one.
    const std::uint8_t padding = faults.noZeroByte ? ' ' : 0;
    if (reply.size() < static_cast<std::size_t>(faults.oversizeBytes))
        reply.resize(static_cast<std::size_t>(faults.oversizeBytes), padding);
    return reply;
}

std::vector<SimDatagram> BuildLocateAnswer(const SimDevice& device,
                                           std::span<const std::uint8_t> request,
                                           const std::string& digits)
{
    std::vector<SimDatagram> answer;
    const SimFaults& faults = device.faults;
    if (faults.noEcho || digits != HexValue("%08x", device.ipaddr))
        return answer;
    if (faults.foreignFirst)
        answer.push_back(BuildSearchReply(device));
    SimDatagram echo(request.begin(), request.end());
    if (faults.upperCaseEcho)
    {
        const auto begin = echo.begin() + static_cast<std::ptrdiff_t>(COMMAND_PAYLOAD_OFFSET);
        std::transform(begin, begin + static_cast<std::ptrdiff_t>(digits.size()), begin,
                       [](std::uint8_t byte)
                       { return static_cast<std::uint8_t>(std::toupper(byte)); });
    }
    answer.push_back(std::move(echo));
    return answer;
}
