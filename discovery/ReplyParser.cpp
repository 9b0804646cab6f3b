#include "discovery/ReplyParser.h"

#include <algorithm>
#include <climits>

namespace
{
bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// strtoul(text, nullptr, 16) with a 32-bit unsigned long, as the devices were written against.
std::uint32_t ReadHex(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // "0x" counts as a prefix only when a hexadecimal digit follows it.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i)
    {
        value = value * 16 + static_cast<std::uint64_t>(HexDigit(text[i]));
        if (value > UINT32_MAX)
        {
            overflow = true;
            value = UINT32_MAX;
        }
    }
    if (overflow)
        return UINT32_MAX;
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

// atoi(text), clamped to the 32-bit range where atoi itself would be undefined.
std::int32_t ReadDecimal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{INT32_MAX} + 1);
    if (negative)
        value = -value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// "<name>" and "</name>" built in fixed rooms; a name that does not fit matches nothing.
struct TagPair
{
    char begin[MAX_TAG_NAME_LENGTH + 4] = {};
    char end[MAX_TAG_NAME_LENGTH + 4] = {};
    std::size_t beginLength = 0;
    std::size_t endLength = 0;

    explicit TagPair(std::string_view name)
    {
        if (name.size() > MAX_TAG_NAME_LENGTH)
            return;
        begin[0] = '<';
        std::copy(name.begin(), name.end(), begin + 1);
        begin[name.size() + 1] = '>';
        beginLength = name.size() + 2;
        end[0] = '<';
        end[1] = '/';
        std::copy(name.begin(), name.end(), end + 2);
        end[name.size() + 2] = '>';
        endLength = name.size() + 3;
    }
};
} // namespace

int GetTagValue(std::string_view text, std::string_view name, int mode, std::uint32_t* number,
                TagValue* value)
{
    const TagPair tags(name);
    if (tags.beginLength == 0)
        return TAG_NO_OPEN;
    const std::size_t open = text.find(std::string_view(tags.begin, tags.beginLength));
    if (open == std::string_view::npos)
        return TAG_NO_OPEN;
    const std::size_t start = open + tags.beginLength;
    const std::size_t close = text.find(std::string_view(tags.end, tags.endLength), start);
    if (close == std::string_view::npos)
        return TAG_NO_CLOSE;
    const std::string_view element = text.substr(start, close - start);

    switch (mode)
    {
    case TAG_HEX:
        if (number)
            *number = ReadHex(element);
        break;
    case TAG_DECIMAL:
        if (number)
            *number = static_cast<std::uint32_t>(ReadDecimal(element));
        break;
    case TAG_TEXT:
        if (value)
        {
            TagValue temp{};
            const std::size_t length = std::min<std::size_t>(element.size(), TAG_VALUE_ROOM - 1);
            std::copy_n(element.begin(), length, temp.begin());
            *value = temp;
        }
        break;
    default:
        break;
    }
    return TAG_OK;
}

std::int32_t DeviceKindOfType(std::string_view type)
{
    if (type == "TSQ")
        return DEVICE_KIND_T5;
    if (type == "Corvane")
        return DEVICE_KIND_CORVANE;
    return DEVICE_KIND_OTHER;
}

bool ParseReply(std::string_view text, Device_Description& record)
{
    std::uint32_t number = 0;
    for (auto [name, field] : {std::pair{"ipaddr", &record.ipaddr}, {"netmask", &record.netmask},
                               {"gateway", &record.gateway}, {"iptype", &record.iptype}})
    {
        if (GetTagValue(text, name, TAG_HEX, &number, nullptr) != TAG_OK)
            return false;
        *field = number;
    }

    TagValue value{};
    for (auto [name, field] : {std::pair{"macaddr", &record.macaddr}, {"desc", &record.desc},
                               {"type", &record.type}, {"sn", &record.sn}})
    {
        if (GetTagValue(text, name, TAG_TEXT, nullptr, &value) != TAG_OK)
            return false;
        field->assign(value.data());
        if (field == &record.type)
            record.kind = DeviceKindOfType(record.type);
    }
    return true;
}
