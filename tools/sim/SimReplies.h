#pragma once

#include "tools/sim/SimDevice.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using SimDatagram = std::vector<std::uint8_t>;

enum class SimRequestKind
{
    Search,
    Reset,
    Locate,
    Unknown,
};

struct SimRequest
{
    SimRequestKind kind = SimRequestKind::Unknown;
    std::string payload; // the MAC text of a reset, the digits of a locate, else empty
};

// What a datagram asks for, judged by its leading bytes as a device judges it. A payload ends
// at the first zero byte or at the datagram's end.
SimRequest ClassifyRequest(std::span<const std::uint8_t> datagram);

// "search", "reset", "locate" or "unknown".
const char* RequestKindName(SimRequestKind kind);

// The device's answer to a search, shaped by its faults.
SimDatagram BuildSearchReply(const SimDevice& device);

// What the device sends back for a locate request whose digits are `digits`: nothing unless the
// digits name its address as "%08x"; otherwise the request itself, shaped by its faults.
std::vector<SimDatagram> BuildLocateAnswer(const SimDevice& device,
                                           std::span<const std::uint8_t> request,
                                           const std::string& digits);
