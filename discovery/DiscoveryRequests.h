#pragma once

#include "discovery/DiscoveryProtocol.h"

#include <string_view>

// The three request layouts. Each fills the whole 512-byte packet; a builder that is
// handed a text too long for its room writes nothing but zeros and returns false.
void BuildSearchRequest(DiscoveryPacket& packet);
bool BuildResetRequest(DiscoveryPacket& packet, std::string_view mac);
bool BuildLocateRequest(DiscoveryPacket& packet, std::string_view text);

// The request or reply read as text: its bytes up to the first zero byte, never past `length`.
std::string_view PacketText(const DiscoveryPacket& packet, int length = DISCOVERY_PACKET_SIZE);
