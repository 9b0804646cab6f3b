#include "platform/SocketLibrary.h"
#include "tools/sim/SimDevice.h"
#include "tools/sim/SimFaults.h"
#include "tools/sim/SimFlood.h"
#include "tools/sim/SimLog.h"
#include "tools/sim/SimServer.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr int EXIT_USAGE = 2;
constexpr int DEFAULT_DEVICE_COUNT = 3;
constexpr int MAX_MILLISECONDS = 3600 * 1000;
#ifdef _WIN32
constexpr const char* STOP_HELP =
    "\nStops cleanly, with exit code 0, on Ctrl+C, Ctrl+Break or the closing of its console."
    "\nReads its --devices file again when the event named parvex-sim-reload-PID is set (PID "
    "as in the ready file).";
#else
constexpr const char* STOP_HELP = "\nStops cleanly, with exit code 0, on SIGTERM or SIGINT."
                                  "\nReads its --devices file again on SIGHUP.";
#endif

int Fail(const std::string& message, int code)
{
    std::fprintf(stderr, "parvex-sim: %s\n", message.c_str());
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    // Before anything else, so that a stop request that comes early still ends cleanly.
    if (!CSimServer::BlockStopSignals())
        return Fail("cannot block the stop signals", 1);
    // Held for the whole run: the addresses are parsed by the socket library, too.
    const platform::CSocketLibrary socketLibrary;

    CLI::App app{"parvex-sim: answers discovery requests as any number of encoder devices on "
                 "one UDP socket, and logs every datagram it receives as one JSON line.",
                 "parvex-sim"};
    SimServerOptions options;
    std::string bindText = "0.0.0.0";
    std::string devicesFile;
    int count = DEFAULT_DEVICE_COUNT;
    std::string logPath = "-";
    std::vector<std::string> faultNames;

    app.set_version_flag("--version", std::string("parvex-sim ") + PARVEX_VERSION);
    app.add_option("--port", options.port, "UDP port to answer on; 0 lets the system choose")
        ->default_val(DISCOVERY_PORT);
    app.add_option("--bind", bindText,
                   "local address; 0.0.0.0 also hears 255.255.255.255 and subnet broadcasts")
        ->default_val(bindText);
    auto* devicesOption =
        app.add_option("--devices", devicesFile,
                       "JSON array of devices: {\"ipaddr\":\"192.168.1.10\", \"netmask\", "
                       "\"gateway\", \"iptype\", \"macaddr\", \"desc\", \"type\", \"sn\", "
                       "\"faults\":[...], \"answers_to\":[\"10.78.0.255\", ...] (hear only "
                       "requests to these destinations), \"from_search\":N, \"until_search\":N "
                       "(answer only the searches N on, or up to N, counted from 1), "
                       "\"latin1\":true (send the texts as Latin-1 bytes)}; ipaddr and macaddr "
                       "are required")
            ->check(CLI::ExistingFile);
    app.add_option("--count", count, "number of generated devices (TSQ, Corvane and others)")
        ->check(CLI::Range(0, MAX_SIM_DEVICES))
        ->default_val(count)
        ->excludes(devicesOption);
    app.add_option("--log", logPath, "JSON-lines log of received datagrams; - is standard output")
        ->default_val(logPath);
    app.add_option("--reply-delay", options.replyDelayMs,
                   "milliseconds before the first datagram of each answer")
        ->check(CLI::Range(0, MAX_MILLISECONDS))
        ->default_val(0);
    app.add_option("--reply-gap", options.replyGapMs,
                   "milliseconds between the datagrams of one answer; 0 sends at once")
        ->check(CLI::Range(0, MAX_MILLISECONDS))
        ->default_val(0);
    app.add_option("--fault", faultNames, "make the devices misbehave; see Faults below")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--ready-file", options.readyFile,
                   "written with {\"port\":...} once the socket is bound");
    SimFloodOptions flood;
    std::string junkKinds = "random,truncated,oversized,untagged";
    app.add_option("--flood", flood.rate,
                   "on a search request, also send this many datagrams a second to the "
                   "requester: made-up devices, each new, mixed with junk; 0 sends none")
        ->check(CLI::Range(0, MAX_FLOOD_RATE))
        ->default_val(0);
    app.add_option("--flood-seconds", flood.seconds, "length of each flood")
        ->check(CLI::Range(1, MAX_FLOOD_SECONDS))
        ->default_val(flood.seconds);
    app.add_option("--flood-junk", flood.junkPercent,
                   "percent of a flood's datagrams that are junk")
        ->check(CLI::Range(0, 100))
        ->default_val(flood.junkPercent);
    app.add_option("--flood-junk-kinds", junkKinds,
                   "junk taken in turn: random (bytes), truncated (a reply cut short), oversized "
                   "(600 bytes), untagged (an element left out)")
        ->default_val(junkKinds);
    app.add_option("--flood-times", flood.times,
                   "search requests that start a flood; one that comes during a flood turns it "
                   "to its sender")
        ->check(CLI::Range(1, MAX_FLOOD_TIMES))
        ->default_val(flood.times);
    app.footer(FaultHelp() + STOP_HELP);

    try
    {
        app.parse(argc, argv);
    }
    catch (const CLI::ParseError& problem)
    {
        return app.exit(problem) == 0 ? 0 : EXIT_USAGE;
    }

    if (!ParseDottedAddress(bindText, options.bindAddress))
        return Fail("--bind: not a dotted IPv4 address: " + bindText, EXIT_USAGE);

    SimFaults faults;
    std::string error;
    if (!ParseFloodJunkKinds(junkKinds, flood.junkKinds, error))
        return Fail("--flood-junk-kinds: " + error, EXIT_USAGE);
    for (const std::string& name : faultNames)
        if (!AddFault(name, faults, error))
            return Fail("--fault: " + error, EXIT_USAGE);

    // The file's devices with the command line's faults, at the start and at each reload.
    const auto loadFile =
        [&devicesFile, faults](std::vector<SimDevice>& loaded, std::string& problem)
    {
        if (!LoadDevices(devicesFile, loaded, problem))
            return false;
        for (SimDevice& device : loaded)
            device.faults.Merge(faults);
        if (faults.duplicateAddress)
            MakeDuplicateAddress(loaded);
        return true;
    };
    std::vector<SimDevice> devices;
    if (devicesFile.empty())
    {
        devices = GenerateDevices(count);
        for (SimDevice& device : devices)
            device.faults.Merge(faults);
        if (faults.duplicateAddress)
            MakeDuplicateAddress(devices);
    }
    else if (!loadFile(devices, error))
        return Fail(error, EXIT_USAGE);

    CSimLog log;
    if (!log.Open(logPath, error))
        return Fail(error, 1);

    CSimFlood flooder(flood);
    CSimServer server(std::move(devices), options, log);
    if (flooder.Enabled())
        server.SetFlood(&flooder);
    if (!devicesFile.empty())
        server.SetDeviceLoader(loadFile);
    if (!server.Start(error))
        return Fail(error, 1);
    return server.Run();
}
