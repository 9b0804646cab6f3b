#pragma once

#include "discovery/DeviceDescription.h"
#include "support/TestDevices.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Known inputs of the simulator and what a device must put on the wire for them.
namespace sim_examples
{
using namespace std::chrono_literals;

constexpr std::uint32_t ALL_ONES = 0xFFFFFFFF;
constexpr std::uint32_t EXAMPLE_IPADDR = 0xC0A8010A; // 192.168.1.10
constexpr const char* EXAMPLE_DIGITS = "c0a8010a";
constexpr const char* EXAMPLE_MAC = "02:1a:2b:3c:4d:5e";
// Generous: how long a test waits for something that comes within milliseconds.
constexpr auto PROMPTLY = 2000ms;

// One device, as a device file holds it.
inline const std::string EXAMPLE_DEVICE =
    R"({"ipaddr":"192.168.1.10","netmask":"255.255.255.0","gateway":"192.168.1.1",)"
    R"("iptype":1,"macaddr":"02:1a:2b:3c:4d:5e","desc":"Press line 3","type":"TSQ",)"
    R"("sn":"A17-22"})";
inline const std::string EXAMPLE_FILE = "[" + EXAMPLE_DEVICE + "]";

// The reply text of that device, without its zero byte.
inline const std::string EXAMPLE_REPLY =
    "<ipaddr>c0a8010a</ipaddr><netmask>ffffff00</netmask><gateway>c0a80101</gateway>"
    "<iptype>1</iptype><macaddr>02:1a:2b:3c:4d:5e</macaddr><desc>Press line 3</desc>"
    "<type>TSQ</type><sn>A17-22</sn>";

// The record of that device: the typical T5 that MakeDevice makes by default.
inline Device_Description ExampleRecord()
{
    return MakeDevice(EXAMPLE_IPADDR, EXAMPLE_MAC);
}

// `text` followed by zero bytes up to `size` bytes.
inline std::string Padded(std::string text, std::size_t size, char fill = '\0')
{
    if (text.size() < size)
        text.resize(size, fill);
    return text;
}

// The 512-byte requests, as the program sends them.
inline std::string SearchRequest()
{
    return Padded("\xFF\x01", 512);
}
inline std::string ResetRequest(const std::string& mac)
{
    return Padded("\xFFRESET" + mac, 512);
}
inline std::string LocateRequest(const std::string& digits)
{
    return Padded("\xFF\x02" + digits, 512);
}

inline std::string Hex(std::string_view bytes)
{
    std::string hex;
    for (const char byte : bytes)
    {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(byte));
        hex += pair;
    }
    return hex;
}

inline std::string Dotted(std::uint32_t address)
{
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

inline std::string Text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
} // namespace sim_examples
