#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The eight reply elements, in the order in which a device writes them.
constexpr int SIM_TAG_COUNT = 8;
constexpr std::array<std::string_view, SIM_TAG_COUNT> SIM_TAG_NAMES = {
    "ipaddr", "netmask", "gateway", "iptype", "macaddr", "desc", "type", "sn"};
constexpr int SIM_TAG_IPADDR = 0;
constexpr int SIM_TAG_NETMASK = 1;
constexpr int SIM_TAG_GATEWAY = 2;
constexpr int SIM_TAG_IPTYPE = 3; // the last of the numbers; the texts follow
constexpr int SIM_TAG_MACADDR = 4;
constexpr int SIM_TAG_DESC = 5;
constexpr int SIM_TAG_TYPE = 6;
constexpr int SIM_TAG_SN = 7;

// Index of the tag called `name`, or -1.
int FindSimTag(std::string_view name);

constexpr int DEFAULT_OVERSIZE_BYTES = 600;
constexpr int LONG_VALUE_LENGTH = 80;
constexpr int MAX_UDP_PAYLOAD = 65507;

// Ways in which a simulated device misbehaves. They are given for all devices on the command
// line and, in a device file, for single devices; a device obeys the union of both.
struct SimFaults
{
    bool noZeroByte = false;       // a reply is its text alone, with no zero byte after it
    int oversizeBytes = 0;         // a reply is padded to this many bytes; 0 leaves it alone
    std::uint8_t missingTags = 0;  // one bit per tag index: elements left out of a reply
    std::uint8_t longTags = 0;     // one bit per tag index: values stretched to 80 characters
    bool duplicateAddress = false; // the device set holds two devices with one address
    bool upperCaseEcho = false;    // a locate echo carries its digits in upper case
    bool noEcho = false;           // locate requests go unanswered
    bool foreignFirst = false;     // another datagram goes out just before the echo

    bool IsMissing(int tag) const { return (missingTags >> tag) & 1U; }
    bool IsLong(int tag) const { return (longTags >> tag) & 1U; }
    void Merge(const SimFaults& other);
};

// Adds the fault `text`, written "name" or "name=argument", to `faults`. False, with `error`
// set, for an unknown name or a bad argument.
bool AddFault(std::string_view text, SimFaults& faults, std::string& error);

// The fault names with their meaning, one per line, for --help.
std::string FaultHelp();
