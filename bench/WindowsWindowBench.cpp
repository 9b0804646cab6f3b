// The Windows window (parvex.exe) under load, run by wine inside the isolated test network.
// Each run prints rows of figures; tools/bench/run-benchmarks puts them into its tables.
// Nothing here passes or fails.
//   parvex_bench_windows_window burst N       one search cycle, N simulated devices answering
//   parvex_bench_windows_window core N        the same cycle through the search core alone,
//                                             in this process under wine: what the window's
//                                             burst is set against
//   parvex_bench_windows_window flood RATE S  one search cycle under a flood of made-up devices
//                                             and junk, RATE datagrams/s for S seconds, from a
//                                             native simulator already waiting on the
//                                             discovery port (see below)
//   parvex_bench_windows_window coreflood RATE S  the same flood through the search core alone
//   parvex_bench_windows_window start ROUNDS  program start to the first device line
//   parvex_bench_windows_window close ROUNDS  closing mid-search (Esc) to the end of the process
//
// The program is the real parvex.exe, found beside its build folder, with parvex-sim.exe on
// the discovery port. The window is watched from outside: its list box is read through the
// Windows API, and a WM_NULL sent to it every few milliseconds measures how long its thread
// keeps the user waiting.

#include "CoreCycle.h"
#include "ProcessFigures.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"
#include "search/SearchWorker.h"
#include "testkit/IsolatedNetwork.h"
#include "testkit/RecordingWindow.h"
#include "testkit/Simulator.h"
#include "testkit/WindowDriver.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr auto WINDOW_TIMEOUT = 30s;
constexpr auto BURST_TIMEOUT = 180s;
constexpr auto PROBE_GAP = 5ms;
constexpr const char* MAIN_CAPTION = "Tessaron Encoder Search Utility for Windows";

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct CProgram
{
    CProcess process;
    HWND hMain = nullptr;
    HWND hList = nullptr;

    bool Start()
    {
        if (!process.Start({PARVEX_WINDOW_PATH}))
            return false;
        driver::WaitUntil(
            [&]
            {
                hMain = driver::FindWindowOf(static_cast<DWORD>(process.Pid()), MAIN_CAPTION);
                return hMain != nullptr;
            },
            WINDOW_TIMEOUT);
        hList = hMain ? ::GetDlgItem(hMain, IDC_DEVICE_LIST) : nullptr;
        return hMain != nullptr;
    }

    // How long the window's thread took to answer a message; -1 when it did not in 10 s.
    double Probe() const
    {
        const auto start = Clock::now();
        DWORD_PTR ignored = 0;
        if (!::SendMessageTimeoutA(hMain, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored))
            return -1;
        return Ms(Clock::now() - start);
    }

    double PeakMiB() const
    {
        const HANDLE handle = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                                            static_cast<DWORD>(process.Pid()));
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        const bool got = handle && ::GetProcessMemoryInfo(handle, &counters, sizeof counters);
        if (handle)
            ::CloseHandle(handle);
        return got ? counters.PeakWorkingSetSize / (1024.0 * 1024.0) : -1;
    }
};

std::string Stats(std::vector<double> values)
{
    if (values.empty())
        return "not measured";
    std::sort(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%7.1f ms | %7.1f ms | %7.1f ms", values.front(),
                  values[(values.size() - 1) / 2], values.back());
    return text;
}

int Burst(int count)
{
    CSimulator sim;
    if (!sim.Start({"--port", "61000", "--count", std::to_string(count)}))
    {
        std::printf("| window (wine) | %6d | simulator failed: %s |\n", count, sim.Error().c_str());
        return 1;
    }
    CProgram program;
    if (!program.Start())
    {
        std::printf("| window (wine) | %6d | parvex.exe showed no window |\n", count);
        return 1;
    }
    // One cycle: "Stop Search" once the burst is listed, or quiet for BURST_QUIET (the stop is
    // read after each device reply, so a click at once would end the cycle at its first).
    bool stopClicked = false;
    int listed = 0;
    Clock::time_point first{}, last{};
    double stall = 0;
    const auto deadline = Clock::now() + BURST_TIMEOUT;
    bool ended = false;
    while (Clock::now() < deadline)
    {
        if (!stopClicked && (listed >= count || (listed > 0 && Clock::now() - last > BURST_QUIET)))
        {
            ::SendMessageA(::GetDlgItem(program.hMain, IDC_SEARCH_BUTTON), BM_CLICK, 0, 0);
            stopClicked = true;
        }
        const double answer = program.Probe();
        const int lines = static_cast<int>(::SendMessageA(program.hList, LB_GETCOUNT, 0, 0));
        const auto now = Clock::now();
        if (lines > listed)
        {
            if (listed == 0)
                first = now;
            last = now;
            listed = lines;
        }
        if (listed > 0 && (listed < count || answer > stall))
            stall = std::max(stall, answer);
        if (stopClicked &&
            driver::ItemText(program.hMain, IDC_SEARCH_BUTTON) == SEARCH_BUTTON_START)
        {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(PROBE_GAP);
    }
    const double peak = program.PeakMiB();
    std::printf("| window (wine) | %6d | %6d of %-6d | %9.3f s | %8.1f ms | %6.1f MiB |%s\n", count,
                listed, count, std::chrono::duration<double>(last - first).count(), stall, peak,
                ended ? "" : " cycle still running at the time-out");
    ::PostMessageA(program.hMain, WM_COMMAND, IDCANCEL, 0);
    program.process.Wait(10s);
    return 0;
}

// The core's own first line to last of one cycle, with the recording window in place of
// parvex.exe's: the Windows sockets and threads as wine runs them, and no window.
int CoreBurst(int count)
{
    CSimulator sim;
    if (!sim.Start({"--port", "61000", "--count", std::to_string(count)}))
    {
        std::printf("| core (wine)   | %6d | simulator failed: %s |\n", count, sim.Error().c_str());
        return 1;
    }
    const auto window = OneCoreCycle(sim.Port(), static_cast<std::size_t>(count));
    int listed = 0;
    Clock::time_point first{}, last{};
    for (const auto& call : window->Snapshot().log)
        if (call.text.rfind("AddDeviceLine", 0) == 0)
        {
            if (listed++ == 0)
                first = call.at;
            last = call.at;
        }
    std::printf("| core (wine)   | %6d | %6d of %-6d | %9.3f s | - | - |\n", count, listed, count,
                std::chrono::duration<double>(last - first).count());
    return 0;
}

// The flood is the native window benchmark's: three devices, then made-up ones mixed with 30 %
// junk after the first request. Its simulator is the native one, started on the discovery port
// by tools/bench/run-benchmarks before each flood mode: under wine the simulator's own sends
// reach about a twentieth of the rate. Wine's sockets are the namespace's own, so the kernel's
// UDP counters (read through wine's view of /proc) count what the program read and what the
// kernel dropped while it was busy.
struct FloodCounts
{
    long long read = 0;
    long long dropped = 0;
};

FloodCounts CountsSince(const std::map<std::string, long long>& before)
{
    auto after = UdpCounters();
    return {after["InDatagrams"] - before.at("InDatagrams"),
            after["RcvbufErrors"] - before.at("RcvbufErrors")};
}

int Flood(int rate, int seconds)
{
    const auto before = UdpCounters();
    if (before.empty())
    {
        std::printf("| window (wine) | flood | the kernel's UDP counters are unreadable |\n");
        return 1;
    }
    CProgram program;
    if (!program.Start())
    {
        std::printf("| window (wine) | flood | parvex.exe showed no window |\n");
        return 1;
    }
    // The flood follows the first request only: "Stop Search" once it is over and its last
    // datagrams have been read (a click during the flood would end the cycle there).
    const auto start = Clock::now();
    const auto click = start + std::chrono::seconds(seconds) + BURST_QUIET;
    bool stopClicked = false;
    bool ended = false;
    double stall = 0;
    while (Clock::now() - start < BURST_TIMEOUT)
    {
        if (!stopClicked && Clock::now() >= click)
        {
            ::SendMessageA(::GetDlgItem(program.hMain, IDC_SEARCH_BUTTON), BM_CLICK, 0, 0);
            stopClicked = true;
        }
        stall = std::max(stall, program.Probe());
        if (stopClicked &&
            driver::ItemText(program.hMain, IDC_SEARCH_BUTTON) == SEARCH_BUTTON_START)
        {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(PROBE_GAP);
    }
    const FloodCounts counts = CountsSince(before);
    const int listed = static_cast<int>(::SendMessageA(program.hList, LB_GETCOUNT, 0, 0));
    const double peak = program.PeakMiB();
    std::printf(
        "| window (wine) | %7d/s | %3d s | %8lld | %8lld | %6d | %8.1f ms | %6.1f MiB |%s\n", rate,
        seconds, counts.read, counts.dropped, listed, stall, peak,
        ended ? "" : " cycle still running at the time-out");
    ::PostMessageA(program.hMain, WM_COMMAND, IDCANCEL, 0);
    program.process.Wait(10s);
    return 0;
}

// The same flood read by the core alone, with the recording window, in this process under wine.
int CoreFlood(int rate, int seconds)
{
    const auto before = UdpCounters();
    if (before.empty())
    {
        std::printf("| core (wine)   | flood | the kernel's UDP counters are unreadable |\n");
        return 1;
    }
    auto window = std::make_shared<CRecordingWindow>();
    auto state = CParvexState::Create(window, {}, DISCOVERY_PORT);
    state->Session().OnSearchButtonClicked();
    std::this_thread::sleep_for(std::chrono::seconds(seconds) + BURST_QUIET);
    state->Session().OnSearchButtonClicked();
    const bool ended = state->Workers().WaitForAll(BURST_TIMEOUT);
    const FloodCounts counts = CountsSince(before);
    const auto listed = state->View().DeviceCount();
    state->Close();
    std::printf("| core (wine)   | %7d/s | %3d s | %8lld | %8lld | %6zu | - | - |%s\n", rate,
                seconds, counts.read, counts.dropped, static_cast<std::size_t>(listed),
                ended ? "" : " cycle still running at the time-out");
    return 0;
}

int Start(int rounds)
{
    CSimulator sim;
    if (!sim.Start({"--port", "61000", "--count", "3"}))
        return 1;
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round)
    {
        CProgram program;
        const auto start = Clock::now();
        if (!program.process.Start({PARVEX_WINDOW_PATH}))
            continue;
        // Polled as fast as the window answers: the first moment a line stands in the list.
        HWND list = nullptr;
        bool seen = driver::WaitUntil(
            [&]
            {
                if (!list)
                {
                    const HWND main = driver::FindWindowOf(
                        static_cast<DWORD>(program.process.Pid()), MAIN_CAPTION);
                    list = main ? ::GetDlgItem(main, IDC_DEVICE_LIST) : nullptr;
                    program.hMain = main;
                }
                return list && ::SendMessageA(list, LB_GETCOUNT, 0, 0) > 0;
            },
            WINDOW_TIMEOUT);
        if (seen)
            times.push_back(Ms(Clock::now() - start));
        if (program.hMain)
            ::PostMessageA(program.hMain, WM_COMMAND, IDCANCEL, 0);
        program.process.Wait(10s);
    }
    std::printf("| parvex.exe (wine)  | %2zu of %2d | %s |\n", times.size(), rounds,
                Stats(times).c_str());
    return 0;
}

int Close(int rounds)
{
    CSimulator sim;
    if (!sim.Start({"--port", "61000", "--count", "1000", "--reply-gap", "2"}))
        return 1;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause(100, 1900);
    std::vector<double> times;
    std::vector<double> gone;
    for (int round = 0; round < rounds; ++round)
    {
        CProgram program;
        if (!program.Start())
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        // Esc in the list box, as the user presses it.
        const HANDLE process =
            ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(program.process.Pid()));
        const auto start = Clock::now();
        driver::PressKey(program.hMain, VK_ESCAPE);
        // The window goes first, then the process.
        Clock::time_point windowGone{};
        bool ended = false;
        while (process && Clock::now() - start < 10s)
        {
            if (windowGone == Clock::time_point{} && !::IsWindow(program.hMain))
                windowGone = Clock::now();
            if (::WaitForSingleObject(process, 1) == WAIT_OBJECT_0)
            {
                ended = true;
                break;
            }
        }
        const auto end = Clock::now();
        if (windowGone != Clock::time_point{})
            gone.push_back(Ms(windowGone - start));
        if (process)
            ::CloseHandle(process);
        if (ended)
            times.push_back(Ms(end - start));
        program.process.Wait(10s);
    }
    std::printf("| parvex.exe (wine), Esc to process end | %2zu of %2d | %s |\n", times.size(),
                rounds, Stats(times).c_str());
    std::printf("| parvex.exe (wine), Esc to window gone | %2zu of %2d | %s |\n", gone.size(),
                rounds, Stats(gone).c_str());
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (!isolated::InsideOrSayWhyNot())
        return 2;
    const std::string mode = argc > 1 ? argv[1] : "";
    const int number = argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "burst" && number > 0)
        return Burst(number);
    if (mode == "core" && number > 0)
        return CoreBurst(number);
    if (mode == "start" && number > 0)
        return Start(number);
    if (mode == "close" && number > 0)
        return Close(number);
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    if (mode == "flood" && number > 0)
        return Flood(number, seconds);
    if (mode == "coreflood" && number > 0)
        return CoreFlood(number, seconds);
    std::fprintf(
        stderr,
        "usage: parvex_bench_windows_window burst N | core N | flood RATE [S] | coreflood RATE "
        "[S] | start ROUNDS | close ROUNDS\n");
    return 2;
}
