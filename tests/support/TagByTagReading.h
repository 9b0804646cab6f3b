#pragma once

#include "discovery/ReplyParser.h"

#include <string_view>
#include <utility>

// A reply read element by element with the tag reader, stopping at the first element that is
// missing: what the one-pass ParseReply must equal, record and result alike. Header-only, so
// the fuzzing harness needs nothing of the test support library.
inline bool ParseOneByOne(std::string_view text, Device_Description& record)
{
    std::uint32_t number = 0;
    for (auto [name, field] : {std::pair{"ipaddr", &record.ipaddr},
                               {"netmask", &record.netmask},
                               {"gateway", &record.gateway},
                               {"iptype", &record.iptype}})
    {
        if (GetTagValue(text, name, TAG_HEX, &number, nullptr) != TAG_OK)
            return false;
        *field = number;
    }
    TagValue value{};
    for (auto [name, field] : {std::pair{"macaddr", &record.macaddr},
                               {"desc", &record.desc},
                               {"type", &record.type},
                               {"sn", &record.sn}})
    {
        if (GetTagValue(text, name, TAG_TEXT, nullptr, &value) != TAG_OK)
            return false;
        field->assign(value.data());
        if (field == &record.type)
            record.kind = DeviceKindOfType(record.type);
    }
    return true;
}
