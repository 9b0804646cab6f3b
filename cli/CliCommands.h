#pragma once

#include "discovery/DiscoveryProtocol.h"
#include "search/BroadcastPlan.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the command line asked for, checked and ready to run.
struct CliSettings
{
    // The broadcast settings and the subnet rotation; each command works on a copy of its own.
    CBroadcastPlan plan;
    std::uint16_t nPort = DISCOVERY_PORT;
    bool bQuiet = false;
};

enum class OutputFormat
{
    Table,
    Json,
    Csv
};

// Exit codes, as scripts have always read them; standard error says which reason it was.
constexpr int EXIT_FOUND = 0; // a device was found / the reset went out / locate answered
// No device answered, or the request was refused, could not be sent or was not answered.
constexpr int EXIT_NOT_FOUND = 1;
constexpr int EXIT_USAGE = 2; // the command line itself
// The search could not go on: the PC ran out of memory, or an unexpected error.
constexpr int EXIT_SEARCH_FAILED = 3;

// Strict dotted IPv4: four decimal numbers 0-255.
std::optional<std::uint32_t> ParseDottedAddress(std::string_view text);

// Without `cycles`, as many as it takes to send once to each destination of the mode.
int RunSearch(const CliSettings& settings, std::optional<int> cycles, OutputFormat format);
int RunReset(const CliSettings& settings, const std::string& mac);
int RunLocate(const CliSettings& settings, std::uint32_t address);
