// The search under a flood from the simulator: made-up devices mixed with junk at a given rate
// for a given time. For the core (search worker and channel, with the recording window) and
// for the command line (parvex-cli search --cycles 1 --format csv) it prints what the
// simulator sent, what the kernel delivered and dropped, how many devices were listed and
// whether the cap's text was shown, how long the cycle went on after the flood, the peak
// resident memory and the CPU time. Runs only inside the isolated test network, where the
// kernel's UDP counters are this run's alone.
//   parvex_bench_flood [--rate N] [--seconds S] [--junk PERCENT] [--quick]

#include "ProcessFigures.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"
#include "search/SearchWorker.h"
#include "testkit/IsolatedNetwork.h"
#include "testkit/RecordingWindow.h"
#include "testkit/Simulator.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifndef PARVEX_CLI_PATH
#define PARVEX_CLI_PATH "parvex-cli"
#endif

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
const char* WITHOUT_OVERSIZED = "random,truncated,untagged";
const char* ALL_JUNK = "random,truncated,oversized,untagged";
std::string StatusCall(const std::string& text)
{
    return CRecordingWindow::SetTextCall(IDC_STATUS, text);
}
const std::string SEARCHING = StatusCall(SEARCH_TEXT_STANDARD);
const std::string NO_NETWORK = StatusCall(SEARCH_TEXT_NO_NETWORK);
const std::string STOPPED = StatusCall(SEARCH_TEXT_STOPPED);

// After the flood's last datagram, time for the reader to take what is still queued; the
// window benchmark waits as long.
constexpr auto FLOOD_QUIET = 2500ms;

struct Plan
{
    int rate = 200000;
    int seconds = 10;
    int junk = 30;
};

struct Figures
{
    long long sent = -1;     // by the simulator's flood
    double floodSeconds = 0; // how long the simulator flooded
    long long read = 0;      // kernel: datagrams read from a socket (less the requests)
    long long dropped = 0;   // kernel: datagrams dropped at a full receive buffer
    long long noPort = 0;    // kernel: datagrams to a port with no socket (closed ones)
    long long unread = 0;    // queued but never read: the socket closed over them
    long long requests = 0;  // search requests the simulator logged
    long long listed = 0;    // devices in the list at the end
    bool capText = false;    // the list-full text was shown
    double capAt = -1;       // core: seconds from the request to the list-full text
    int failureTexts = 0;    // "PC Acquiring Network Address...Please Wait"
    double afterFlood = 0;   // from the flood's end to the cycle's end, seconds
    double clickMs = -1;     // how long the stop click took on the clicking thread
    long long peakKb = 0;    // peak resident memory, kB
    double cpuSeconds = 0;
};

// After "over after ": the seconds the flood lasted.
double FloodSeconds(const std::string& text)
{
    const std::size_t at = text.rfind("over after ");
    return at == std::string::npos ? 0 : std::stod(text.substr(at + 11));
}

bool StartFlood(CSimulator& sim, const Plan& plan, const char* kinds)
{
    if (sim.Start({"--count", "3", "--flood", std::to_string(plan.rate), "--flood-seconds",
                   std::to_string(plan.seconds), "--flood-junk", std::to_string(plan.junk),
                   "--flood-junk-kinds", kinds}))
        return true;
    std::printf("simulator failed: %s\n", sim.Error().c_str());
    return false;
}

void TakeKernelAndSimFigures(Figures& figures, const CSimulator& sim,
                             const std::map<std::string, long long>& before)
{
    const std::string summary = sim.WaitForFloodSummary(30s);
    figures.sent = FloodFigure(summary, "datagrams sent");
    figures.floodSeconds = FloodSeconds(summary);
    figures.requests = static_cast<long long>(sim.Log().Lines().size());
    auto after = UdpCounters();
    // The simulator's own requests arrive through the same counters.
    // InDatagrams counts a datagram when it is read, not when it is queued.
    figures.read = after["InDatagrams"] - before.at("InDatagrams") - figures.requests;
    figures.dropped = after["RcvbufErrors"] - before.at("RcvbufErrors");
    figures.noPort = after["NoPorts"] - before.at("NoPorts");
    // The three real devices answer every request.
    figures.unread =
        figures.sent + 3 * figures.requests - figures.read - figures.dropped - figures.noPort;
}

// One search with the recording window. The flood follows the first request only: "Stop Search"
// is clicked once it is over and its last datagrams have been read (the stop is read after each
// device reply, so a click during the flood would end the cycle there).
Figures CoreRun(const Plan& plan, const char* kinds)
{
    Figures figures;
    CSimulator sim;
    if (!StartFlood(sim, plan, kinds))
        return figures;
    const auto before = UdpCounters();
    const double cpu = ProcessCpuSeconds();

    auto window = std::make_shared<CRecordingWindow>();
    auto state = CParvexState::Create(window, {}, sim.Port());
    state->Session().OnSearchButtonClicked();
    // The searching text again: the request went out and the flood begins.
    window->WaitForCall(SEARCHING, 2, 10s);
    const auto sent = Clock::now();
    std::this_thread::sleep_until(sent + std::chrono::seconds(plan.seconds) + FLOOD_QUIET);
    const auto click = Clock::now();
    state->Session().OnSearchButtonClicked();
    figures.clickMs = Seconds(Clock::now() - click) * 1000;
    state->Workers().WaitForAll(std::chrono::seconds(plan.seconds + 60));

    figures.cpuSeconds = ProcessCpuSeconds() - cpu;
    figures.peakKb = StatusKb("VmHWM");
    TakeKernelAndSimFigures(figures, sim, before);
    const auto shown = window->Snapshot();
    figures.listed = static_cast<long long>(state->View().DeviceCount());
    figures.failureTexts = shown.Count(NO_NETWORK);
    const std::string fullCall = StatusCall(ListFullText(MAX_LISTED_DEVICES));
    Clock::time_point stopped{};
    for (const auto& call : shown.log)
    {
        if (call.text == STOPPED)
            stopped = call.at;
        if (call.text == fullCall && figures.capAt < 0)
            figures.capAt = Seconds(call.at - sent);
    }
    figures.capText = figures.capAt >= 0;
    figures.afterFlood = Seconds(stopped - sent) - figures.floodSeconds;
    state->Close();
    return figures;
}

// CoreRun in a child of its own, so that its peak memory owes nothing to an earlier run.
Figures Core(const Plan& plan, const char* kinds)
{
    std::fflush(stdout);
    int channel[2];
    Figures figures;
    if (::pipe(channel) != 0)
        return figures;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(channel[0]);
        const Figures measured = CoreRun(plan, kinds);
        const bool whole = ::write(channel[1], &measured, sizeof measured) == sizeof measured;
        ::_exit(whole ? 0 : 1);
    }
    ::close(channel[1]);
    if (::read(channel[0], &figures, sizeof figures) != sizeof figures)
        figures = Figures{};
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

// parvex-cli search --cycles 1 --format csv as a child process; its peak memory and CPU from
// wait4.
Figures Cli(const Plan& plan, const char* kinds)
{
    Figures figures;
    CSimulator sim;
    if (!StartFlood(sim, plan, kinds))
        return figures;
    const auto before = UdpCounters();
    const std::string out = sim.Directory().File("cli-out.csv");
    const std::string err = sim.Directory().File("cli-err.txt");
    const std::string port = std::to_string(sim.Port());

    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::execl(PARVEX_CLI_PATH, "parvex-cli", "search", "--cycles", "1", "--format", "csv",
                "--port", port.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const auto ended = Clock::now();

    figures.peakKb = usage.ru_maxrss;
    figures.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    TakeKernelAndSimFigures(figures, sim, before);
    std::ifstream csv(out);
    for (std::string line; std::getline(csv, line);)
        ++figures.listed;
    figures.listed = figures.listed > 0 ? figures.listed - 1 : 0; // the header
    const std::string said = ReadTextFile(err);
    figures.capText = said.find(ListFullText(MAX_LISTED_DEVICES)) != std::string::npos;
    for (std::size_t at = said.find("PC Acquiring"); at != std::string::npos;
         at = said.find("PC Acquiring", at + 1))
        ++figures.failureTexts;
    figures.afterFlood = Seconds(ended - started) - figures.floodSeconds;
    return figures;
}

void Print(const char* client, const char* kinds, const Figures& f)
{
    char click[16] = "-";
    if (f.clickMs >= 0)
        std::snprintf(click, sizeof click, "%.3f", f.clickMs);
    char cap[16] = "no";
    if (f.capText && f.capAt >= 0)
        std::snprintf(cap, sizeof cap, "at %.2f s", f.capAt);
    else if (f.capText)
        std::snprintf(cap, sizeof cap, "yes");
    std::printf(
        "| %-4s | %-35s | %9lld | %6.2f s | %9lld | %9lld | %7lld | %7lld | %8lld | %6lld | "
        "%-9s | %3d | %2lld | %6.2f s | %8s | %7.1f MiB | %6.2f s |\n",
        client, kinds, f.sent, f.floodSeconds, f.read, f.dropped, f.noPort, f.unread, f.listed,
        f.listed - 3 < 0 ? 0 : f.listed - 3, cap, f.failureTexts, f.requests, f.afterFlood, click,
        static_cast<double>(f.peakKb) / 1024.0, f.cpuSeconds);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (!isolated::InsideOrSayWhyNot())
        return 1;
    Plan plan;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--quick")
            plan = Plan{50000, 2, 30};
        else if (option == "--rate" && hasValue)
            plan.rate = std::stoi(argv[++i]);
        else if (option == "--seconds" && hasValue)
            plan.seconds = std::stoi(argv[++i]);
        else if (option == "--junk" && hasValue)
            plan.junk = std::stoi(argv[++i]);
        else
        {
            std::fprintf(stderr, "usage: %s [--rate N] [--seconds S] [--junk PERCENT] [--quick]\n",
                         argv[0]);
            return 2;
        }
    }

    std::printf("Flood of %d datagrams/s for %d s, %d %% junk, beside 3 real devices; device "
                "list cap %zu\n",
                plan.rate, plan.seconds, plan.junk, MAX_LISTED_DEVICES);
    std::printf("core: search worker + channel in this process, recording window (it logs every "
                "call), stop clicked once the flood is over\n");
    std::printf("cli:  parvex-cli search --cycles 1 --format csv\n\n");
    std::printf(
        "| run  | junk kinds                          | sim sent  | flood    | read      "
        "| dropped   | no port | unread  | listed   | fake   | cap text  | PC  | rq | end-flood "
        "| click ms | peak RSS    | CPU      |\n");
    Print("core", WITHOUT_OVERSIZED, Core(plan, WITHOUT_OVERSIZED));
    Print("core", ALL_JUNK, Core(plan, ALL_JUNK));
    Print("cli", WITHOUT_OVERSIZED, Cli(plan, WITHOUT_OVERSIZED));
    Print("cli", ALL_JUNK, Cli(plan, ALL_JUNK));
    std::printf(
        "\nsim sent: datagrams the flood handed to the socket; read/dropped/no port: "
        "the kernel's UDP counters (InDatagrams less requests, RcvbufErrors, NoPorts); "
        "unread: the rest, queued and discarded when the socket closed; "
        "listed: devices in the list at the end (fake: of them made up); cap text: the "
        "list-full text was shown (core: when, after the request); PC: failure texts; rq: search "
        "requests; end-flood: "
        "cycle end (core: the stopped text; cli: exit) less the flood's end; peak RSS: "
        "VmHWM of the child that ran the search (core) or ru_maxrss (cli); the core's includes the "
        "recording window's log of every call.\n");
    return 0;
}
