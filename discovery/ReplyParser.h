#pragma once

#include "discovery/DeviceDescription.h"

#include <cstdint>
#include <string_view>

// Reads the element <name>value</name> from a reply text (the first occurrence of each tag
// counts). Returns TAG_OK, TAG_NO_OPEN or TAG_NO_CLOSE; writes nothing unless TAG_OK.
//   TAG_HEX:     `number` as strtoul(value, 16) on a 32-bit unsigned long.
//   TAG_DECIMAL: `number` as atoi(value), the bits of the signed result.
//   TAG_TEXT:    `value` receives the text, cut to 63 characters, and a zero byte.
int GetTagValue(std::string_view text, std::string_view name, int mode, std::uint32_t* number,
                TagValue* value);

// Reads the eight elements into `record` in their fixed order, storing each as it is read and
// stopping at the first one that is missing. True when all eight were stored.
bool ParseReply(std::string_view text, Device_Description& record);

// The family of a device, from its whole type text.
std::int32_t DeviceKindOfType(std::string_view type);
