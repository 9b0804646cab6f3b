#pragma once

#include "tools/sim/SimFaults.h"

#include <cstdint>
#include <string>
#include <vector>

// One simulated encoder. Addresses are host order, 192.168.1.10 being 0xC0A8010A; texts are
// the bytes the device writes into its reply.
struct SimDevice
{
    std::uint32_t ipaddr = 0;
    std::uint32_t netmask = 0xFFFFFF00;
    std::uint32_t gateway = 0;
    std::uint32_t iptype = 1;
    std::string macaddr;
    std::string desc;
    std::string type;
    std::string sn;
    SimFaults faults;
    // Destinations whose requests the device hears (as one on another subnet hears only its
    // own subnet's broadcast); empty: every request.
    std::vector<std::uint32_t> answersTo;
    // The searches it answers, counted from 1 in the order the simulator receives them (as a
    // device that moves to another address answers under each in turn); 0: no limit.
    long long fromSearch = 0;
    long long untilSearch = 0;

    bool Hears(std::uint32_t destination) const;
    bool AnswersSearch(long long search) const;
};

// Generated sites stay below this size so that every device keeps an address of its own.
constexpr int MAX_SIM_DEVICES = 50000;

// `count` distinct devices, a mix of "TSQ", "Corvane" and other types, with readable
// descriptions and unique addresses and MAC texts.
std::vector<SimDevice> GenerateDevices(int count);

// Reads a JSON array of device objects. False, with `error` set, when the file cannot be read
// or a device is malformed.
bool LoadDevices(const std::string& path, std::vector<SimDevice>& devices, std::string& error);

// Gives the second device the first one's address under another MAC text; a single device
// gets such a twin. An empty set stays empty.
void MakeDuplicateAddress(std::vector<SimDevice>& devices);

// Dotted text of an address, and back; false for anything but four numbers 0-255.
std::string DottedAddress(std::uint32_t address);
bool ParseDottedAddress(const std::string& text, std::uint32_t& address);
