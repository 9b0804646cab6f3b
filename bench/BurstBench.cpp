// A burst of N replies into one search cycle, through the real channel and search worker,
// with the simulator answering as N devices: how many get listed and how fast. Also the CPU
// the search takes over 30 s with no device answering, and with every send failing.
// Prints figures; runs only inside the isolated test network.
//   parvex_bench_burst [--quick]
//   parvex_bench_burst --burst N     one burst of N replies, its row only

#include "CoreCycle.h"
#include "ProcessFigures.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"
#include "search/SearchWorker.h"
#include "testkit/EmptyNetwork.h"
#include "testkit/IsolatedNetwork.h"
#include "testkit/RecordingWindow.h"
#include "testkit/Simulator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
void Burst(int count)
{
    CSimulator sim;
    if (!sim.Start({"--count", std::to_string(count)}))
    {
        std::printf("| %6d | simulator failed: %s |\n", count, sim.Error().c_str());
        return;
    }
    const auto window = OneCoreCycle(sim.Port(), static_cast<std::size_t>(count));
    const auto state = window->Snapshot();
    Clock::time_point sent{}, first{}, last{};
    int searching = 0;
    for (const auto& call : state.log)
    {
        if (call.text == CRecordingWindow::SetTextCall(IDC_STATUS, SEARCH_TEXT_STANDARD) &&
            ++searching == 2)
            sent = call.at; // the searching text again: the request went out
        if (call.text.rfind("AddDeviceLine", 0) == 0)
        {
            if (first == Clock::time_point{})
                first = call.at;
            last = call.at;
        }
    }
    std::printf("| %6d | %6zu of %-6d | %8.3f s | %8.3f s |\n", count, state.lines.size(), count,
                Seconds(last - sent), Seconds(last - first));
}

void CpuOver(const char* what, std::chrono::seconds period, bool failing)
{
    double cpu = 0;
    int cycles = 0;
    auto run = [&]
    {
        auto window = std::make_shared<CRecordingWindow>();
        // Nobody listens on this port: every cycle waits its 2 s for nothing.
        auto state = CParvexState::Create(window, {}, 9);
        const double start = ProcessCpuSeconds();
        state->Session().OnSearchButtonClicked();
        std::this_thread::sleep_for(period);
        cpu = ProcessCpuSeconds() - start;
        cycles = window->Snapshot().Count(
            CRecordingWindow::SetTextCall(IDC_STATUS, SEARCH_TEXT_STANDARD));
        state->Close();
        state->Workers().WaitForAll(10s);
    };
    if (failing)
        RunInEmptyNetwork(run);
    else
        run();
    std::printf("| %-34s | %5.1f s | %7.3f s | %6.3f %% | %3d |\n", what,
                static_cast<double>(period.count()), cpu,
                100.0 * cpu / static_cast<double>(period.count()), cycles);
}
} // namespace

int main(int argc, char** argv)
{
    if (!isolated::InsideOrSayWhyNot())
        return 1;
    if (argc == 3 && std::strcmp(argv[1], "--burst") == 0)
    {
        Burst(std::atoi(argv[2]));
        return 0;
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;

    std::printf("One search cycle, N simulated devices answering at once (core, no window)\n");
    std::printf("| N      | listed          | sent->last | first->last |\n");
    for (int count : {100, 1000, 10000})
        Burst(count);

    const auto period = quick ? 6s : 30s;
    std::printf("\nCPU of the searching process, no device answering\n");
    std::printf("| case                               | period  | CPU       | of a core | "
                "searching texts |\n");
    CpuOver("no device answers", period, false);
    CpuOver("every send fails (no network)", period, true);
    return 0;
}
