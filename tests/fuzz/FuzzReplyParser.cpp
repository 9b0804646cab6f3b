// Fuzzes the tag reader and the reply parser with any bytes a device could send.
#include "discovery/DiscoveryRequests.h"
#include "discovery/ReplyParser.h"
#include "support/TagByTagReading.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The channel hands the parser at most one 512-byte datagram, read up to its first zero.
    DiscoveryPacket packet{};
    const std::size_t length = std::min<std::size_t>(size, packet.size());
    std::copy_n(data, length, packet.begin());
    const std::string_view text = PacketText(packet, static_cast<int>(length));

    Device_Description record;
    const bool whole = ParseReply(text, record);
    for (const std::string* field : {&record.macaddr, &record.desc, &record.type, &record.sn})
        Check(field->size() <= TAG_VALUE_ROOM - 1 && field->find('\0') == std::string::npos);
    if (whole)
        Check(record.kind == DeviceKindOfType(record.type));
    Device_Description reference;
    Check(ParseOneByOne(text, reference) == whole && reference == record);

    // Tag names and modes from the input itself, as a device cannot choose them but the
    // reader must not care.
    const std::string_view name = text.substr(0, std::min<std::size_t>(text.size(), 40));
    for (int mode : {TAG_HEX, TAG_DECIMAL, TAG_TEXT})
    {
        std::uint32_t number = 0x5A5A5A5A;
        TagValue value;
        value.fill('\x7f');
        const int result = GetTagValue(text, name, mode, &number, &value);
        Check(result == TAG_OK || result == TAG_NO_OPEN || result == TAG_NO_CLOSE);
        if (result != TAG_OK)
            Check(number == 0x5A5A5A5A && value[0] == '\x7f');
        else if (mode == TAG_TEXT)
            Check(value.back() == '\0');
    }
    return 0;
}
