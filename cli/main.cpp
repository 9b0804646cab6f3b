#include "cli/CliCommands.h"
#include "cli/ConsoleOutput.h"
#include "cli/WatchCommand.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <new>
#include <optional>

#ifndef PARVEX_VERSION
#define PARVEX_VERSION "unknown"
#endif

namespace
{
const std::map<std::string, std::int32_t> MODES = {
    {"custom", BROADCAST_CUSTOM}, {"standard", BROADCAST_STANDARD}, {"both", BROADCAST_BOTH}};
const std::map<std::string, OutputFormat> FORMATS = {
    {"table", OutputFormat::Table}, {"json", OutputFormat::Json}, {"csv", OutputFormat::Csv}};

struct Arguments
{
    std::string mode = "standard";
    std::string custom;
    int port = DISCOVERY_PORT;
    bool quiet = false;
};

void AddBroadcastOptions(CLI::App& command, Arguments& arguments)
{
    command.add_option("--mode", arguments.mode, "Broadcasts to send: standard, custom or both")
        ->check(CLI::IsMember({"standard", "custom", "both"}));
    command.add_option("--custom", arguments.custom,
                       "Custom broadcast address A.B.C.D (for VPN and routed networks)");
    command.add_option("--port", arguments.port, "UDP port of the devices")
        ->check(CLI::Range(1, 65535));
    command.add_flag("-q,--quiet", arguments.quiet, "Print no status texts");
}

// Checks the broadcast options together; prints why and returns nothing when they do not fit.
std::optional<CliSettings> Settings(const Arguments& arguments)
{
    CliSettings settings;
    settings.plan.SetBroadcastMode(MODES.at(arguments.mode));
    settings.nPort = static_cast<std::uint16_t>(arguments.port);
    settings.bQuiet = arguments.quiet;
    if (!arguments.custom.empty())
    {
        const auto address = ParseDottedAddress(arguments.custom);
        if (!address)
        {
            std::fprintf(stderr, "parvex-cli: --custom: '%s' is not an IPv4 address A.B.C.D\n",
                         arguments.custom.c_str());
            return std::nullopt;
        }
        settings.plan.SetCustomBroadcast(*address);
    }
    return settings;
}
} // namespace

namespace
{
int RunCommandLine(int argc, char** argv);
} // namespace

// A search that the address space cannot hold ends with a word, not an abort: the limit
// (ulimit -v) is the user's to raise.
int main(int argc, char** argv)
{
    try
    {
        return RunCommandLine(argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        std::fputs("parvex-cli: out of memory: the system gave no more memory, so parvex-cli "
                   "stopped. Raise the memory limit (ulimit -v) or free some memory, and try "
                   "again\n",
                   stderr);
        std::fflush(stderr);
        return EXIT_NOT_FOUND;
    }
}

namespace
{
int RunCommandLine(int argc, char** argv)
{
    UseBinaryStandardOutput();
    CLI::App app{"Finds Tessaron encoders on the local network, watches them, resets them or "
                 "makes them blink.\nExit status: 0 found / reset sent / locate acknowledged / "
                 "watch ended, 1 no device answered, or the request was refused, not sent or not "
                 "acknowledged, 2 usage error."};
    app.set_version_flag("--version", std::string("parvex-cli ") + PARVEX_VERSION);
    app.require_subcommand(1);

    Arguments arguments;
    std::optional<int> cycles;
    std::string format = "table";
    CLI::App* search = app.add_subcommand("search", "Search and print the devices found");
    AddBroadcastOptions(*search, arguments);
    search
        ->add_option("--cycles", cycles,
                     "Search cycles to run; by default as many as it takes to send once to each "
                     "destination of the mode")
        ->check(CLI::Range(1, 1000));
    search->add_option("--format", format, "Output: table, json or csv")
        ->check(CLI::IsMember({"table", "json", "csv"}));

    WatchSettings watchSettings;
    std::string watchFormat;
    int duration = 0;
    CLI::App* watch = app.add_subcommand(
        "watch", "Search in rounds and print a line for each device that appears, changes, "
                 "vanishes, returns or conflicts, until stopped");
    AddBroadcastOptions(*watch, arguments);
    watch
        ->add_option("--interval", watchSettings.nIntervalSeconds,
                     "Seconds from one round's start to the next, at least 2; default 10")
        ->check(CLI::Range(MIN_WATCH_INTERVAL_SECONDS, 24 * 3600));
    watch
        ->add_option("--missed", watchSettings.nMissedRounds,
                     "Rounds in a row without a reply before a device has vanished; default 3")
        ->check(CLI::Range(1, 10000));
    watch
        ->add_option("--format", watchFormat,
                     "Output: jsonl or table; by default table on a terminal")
        ->check(CLI::IsMember({"jsonl", "table"}));
    auto* durationOption =
        watch->add_option("--duration", duration, "Seconds to watch; default until stopped")
            ->check(CLI::Range(1, 365 * 24 * 3600));

    std::string mac;
    CLI::App* reset = app.add_subcommand("reset", "Ask the device with this MAC text to reset");
    reset->add_option("MAC", mac, "The device's MAC address text, at most 25 characters")
        ->required();
    AddBroadcastOptions(*reset, arguments);

    std::string target;
    CLI::App* locate = app.add_subcommand("locate", "Make the device at this address blink");
    locate->add_option("ADDRESS", target, "The device's IPv4 address A.B.C.D")->required();
    AddBroadcastOptions(*locate, arguments);

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::Success& done)
    {
        return app.exit(done);
    }
    catch (const CLI::ParseError& error)
    {
        app.exit(error);
        return EXIT_USAGE;
    }

    const auto settings = Settings(arguments);
    if (!settings)
        return EXIT_USAGE;

    if (search->parsed())
    {
        try
        {
            return RunSearch(*settings, cycles, FORMATS.at(format));
        }
        catch (const std::bad_alloc&)
        {
            // The search itself says so; this is the list's writing, with nothing to spare.
            std::fputs("\nparvex-cli: the PC ran out of memory while writing the list; exit "
                       "status 3 (out of memory)\n",
                       stderr);
            return EXIT_SEARCH_FAILED;
        }
    }
    if (watch->parsed())
    {
        const bool table =
            watchFormat.empty() ? StandardOutputIsTerminal() : watchFormat == "table";
        watchSettings.format = table ? WatchFormat::Table : WatchFormat::JsonLines;
        if (durationOption->count() > 0)
            watchSettings.durationSeconds = duration;
        return RunWatch(*settings, watchSettings);
    }
    if (reset->parsed())
        return RunReset(*settings, mac);
    const auto address = ParseDottedAddress(target);
    if (!address)
    {
        std::fprintf(stderr, "parvex-cli: '%s' is not an IPv4 address A.B.C.D\n", target.c_str());
        return EXIT_USAGE;
    }
    return RunLocate(*settings, *address);
}
} // namespace
