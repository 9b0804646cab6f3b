#pragma once

#include <array>
#include <cstdint>

// What crosses the wire between this program and the encoders.

constexpr std::uint16_t DISCOVERY_PORT = 61000;
constexpr int DISCOVERY_PACKET_SIZE = 512;
constexpr int REPLY_WAIT_SECONDS = 2;

constexpr std::uint8_t REQUEST_LEAD_BYTE = 0xFF;
constexpr std::uint8_t CMD_SEARCH = 0x01;
constexpr std::uint8_t CMD_LOCATE = 0x02;

// Rooms, counted from byte 0 of a request and including the terminating zero byte.
constexpr int RESET_WORD_ROOM = 8;
constexpr int REQUEST_TEXT_ROOM = 32;
constexpr int MAX_RESET_MAC_LENGTH = 25;

// One value read from a reply: up to 63 characters and a zero byte.
constexpr int TAG_VALUE_ROOM = 64;
constexpr int MAX_TAG_NAME_LENGTH = 32;

constexpr int TAG_HEX = 0;
constexpr int TAG_DECIMAL = 1;
constexpr int TAG_TEXT = 2;

constexpr int TAG_OK = 0;
constexpr int TAG_NO_OPEN = 16;
constexpr int TAG_NO_CLOSE = 17;

constexpr std::int32_t DEVICE_KIND_OTHER = 0;
constexpr std::int32_t DEVICE_KIND_T5 = 1;
constexpr std::int32_t DEVICE_KIND_CORVANE = 2;

using DiscoveryPacket = std::array<std::uint8_t, DISCOVERY_PACKET_SIZE>;
using TagValue = std::array<char, TAG_VALUE_ROOM>;
