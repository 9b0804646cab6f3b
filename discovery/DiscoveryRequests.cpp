#include "discovery/DiscoveryRequests.h"

#include <algorithm>
#include <cstring>

namespace
{
// Appends `text` after the packet's current text when the result, with its zero byte,
// fits in the first `room` bytes; otherwise leaves the packet alone.
bool AppendWithin(DiscoveryPacket& packet, int room, std::string_view text)
{
    const std::size_t used = PacketText(packet).size();
    if (used + text.size() + 1 > static_cast<std::size_t>(room))
        return false;
    std::copy(text.begin(), text.end(), packet.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
}
} // namespace

std::string_view PacketText(const DiscoveryPacket& packet, int length)
{
    const auto size = static_cast<std::size_t>(std::clamp(length, 0, DISCOVERY_PACKET_SIZE));
    const char* bytes = reinterpret_cast<const char*>(packet.data());
    const void* zero = std::memchr(bytes, 0, size);
    return {bytes, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : size};
}

void BuildSearchRequest(DiscoveryPacket& packet)
{
    packet.fill(0);
    packet[0] = REQUEST_LEAD_BYTE;
    packet[1] = CMD_SEARCH;
}

bool BuildResetRequest(DiscoveryPacket& packet, std::string_view mac)
{
    packet.fill(0);
    // A zero byte inside the text would end the request early: such a text does not fit.
    if (mac.find('\0') != std::string_view::npos)
        return false;
    packet[0] = REQUEST_LEAD_BYTE;
    if (AppendWithin(packet, RESET_WORD_ROOM, "RESET") && AppendWithin(packet, REQUEST_TEXT_ROOM, mac))
        return true;
    packet.fill(0);
    return false;
}

bool BuildLocateRequest(DiscoveryPacket& packet, std::string_view text)
{
    packet.fill(0);
    if (text.find('\0') != std::string_view::npos)
        return false;
    packet[0] = REQUEST_LEAD_BYTE;
    packet[1] = CMD_LOCATE;
    if (AppendWithin(packet, REQUEST_TEXT_ROOM, text))
        return true;
    packet.fill(0);
    return false;
}
