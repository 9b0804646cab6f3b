#include "discovery/ReplyParser.h"

#include <algorithm>
#include <array>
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

// Where the digits of a number start, as strtoul and atoi read it: after leading white space
// and one optional sign.
struct NumberStart
{
    std::size_t digits = 0;
    bool negative = false;
};

NumberStart SkipSpaceAndSign(std::string_view text)
{
    NumberStart start;
    std::size_t& i = start.digits;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        start.negative = text[i++] == '-';
    return start;
}

// strtoul(text, nullptr, 16) with a 32-bit unsigned long, as the devices were written against.
std::uint32_t ReadHex(std::string_view text)
{
    auto [i, negative] = SkipSpaceAndSign(text);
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
    auto [i, negative] = SkipSpaceAndSign(text);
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
// Stores an element's value as `mode` says.
void StoreValue(std::string_view element, int mode, std::uint32_t* number, TagValue* value)
{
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
}

// The value of the element whose opening tag stands at `open`, up to the first closing tag
// after it; TAG_NO_CLOSE when there is none.
int ElementAt(std::string_view text, const TagPair& tags, std::size_t open,
              std::string_view& element)
{
    const std::size_t start = open + tags.beginLength;
    const std::size_t close = text.find(std::string_view(tags.end, tags.endLength), start);
    if (close == std::string_view::npos)
        return TAG_NO_CLOSE;
    element = text.substr(start, close - start);
    return TAG_OK;
}

constexpr std::array<std::string_view, 8> REPLY_TAGS = {"ipaddr",  "netmask", "gateway", "iptype",
                                                        "macaddr", "desc",    "type",    "sn"};

// Where each reply tag first opens, from one pass over the text's '<' characters: the same
// positions a search for each tag from the text's start would give, found once rather than
// eight times.
std::array<std::size_t, REPLY_TAGS.size()> FirstOpenings(std::string_view text)
{
    std::array<std::size_t, REPLY_TAGS.size()> openings;
    openings.fill(std::string_view::npos);
    std::size_t missing = REPLY_TAGS.size();
    for (std::size_t at = text.find('<'); at != std::string_view::npos && missing > 0;
         at = text.find('<', at + 1))
    {
        const std::string_view rest = text.substr(at + 1);
        for (std::size_t i = 0; i < REPLY_TAGS.size(); ++i)
        {
            const std::string_view name = REPLY_TAGS[i];
            if (openings[i] == std::string_view::npos && rest.size() > name.size() &&
                rest[name.size()] == '>' && rest.substr(0, name.size()) == name)
            {
                openings[i] = at;
                --missing;
                break; // no two tags open at one place
            }
        }
    }
    return openings;
}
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
    std::string_view element;
    const int result = ElementAt(text, tags, open, element);
    if (result == TAG_OK)
        StoreValue(element, mode, number, value);
    return result;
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
    // Reads the elements in their fixed order and stores each at once, exactly as reading them
    // one by one with GetTagValue would.
    const auto openings = FirstOpenings(text);
    std::uint32_t* numbers[] = {&record.ipaddr, &record.netmask, &record.gateway, &record.iptype};
    std::string* texts[] = {&record.macaddr, &record.desc, &record.type, &record.sn};
    for (std::size_t i = 0; i < REPLY_TAGS.size(); ++i)
    {
        std::string_view element;
        if (openings[i] == std::string_view::npos ||
            ElementAt(text, TagPair(REPLY_TAGS[i]), openings[i], element) != TAG_OK)
            return false;
        if (i < 4)
        {
            StoreValue(element, TAG_HEX, numbers[i], nullptr);
            continue;
        }
        // The text as the 64-byte room holds it: at most 63 characters, ended by a zero byte.
        element = element.substr(0, TAG_VALUE_ROOM - 1);
        element = element.substr(0, element.find('\0'));
        texts[i - 4]->assign(element);
        if (texts[i - 4] == &record.type)
            record.kind = DeviceKindOfType(record.type);
    }
    return true;
}
