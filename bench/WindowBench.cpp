// The window under load, offscreen, inside the isolated test network. Each run prints rows of
// figures; tools/bench/run-benchmarks puts them into one table. Nothing here passes or fails.
//   parvex_bench_window burst N               one search cycle, N simulated devices answering
//   parvex_bench_window idle SECONDS [--no-network]
//                                             CPU of the searching window, nothing answering
//                                             (--no-network: every send fails)
//   parvex_bench_window close ROUNDS [--seed S]
//                                             closing mid-search to the end of the process
//   parvex_bench_window flood RATE [SECONDS]  one search cycle under a flood of made-up devices
//                                             and junk (30 %) from the simulator, 10 s default
//   parvex_bench_window stop ROUNDS           a click on Stop to "Device Search Stopped by User",
//                                             on a quiet network, under junk and under replies
//
// The close measurement runs the program's own start and exit (CParvexApp::Run) in a child
// process pointed at the default port, with a simulator there. At a random moment the child
// presses Esc in the window, as a user would, and writes the moment to its standard output;
// the parent takes the moment it reaps the child as the end of the process.

#include "ProcessFigures.h"
#include "model/ExitWait.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/ParvexState.h"
#include "search/SearchWorker.h"
#include "testkit/AppChild.h"
#include "testkit/IsolatedNetwork.h"
#include "testkit/Simulator.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/PaintThreads.h"
#include "ui/qt/ParvexDlg.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <sched.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// A discard port nobody listens on inside the namespace: every cycle waits its 2 s for nothing.
constexpr std::uint16_t SILENT_PORT = 9;
constexpr auto BURST_TIMEOUT = 120s;
// A burst or flood that has sent nothing for this long is over.
constexpr auto BURST_QUIET = 2500ms;
constexpr auto CLOSE_CHILD_TIMEOUT = 20s;
constexpr int TICK_MS = 5;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Ticks of a 5 ms timer on the window's thread; a long gap is a stretch in which the window
// could not have answered the user.
class CStallMeter
{
public:
    CStallMeter()
    {
        m_Ticks.reserve(64 * 1024);
        m_Timer.setTimerType(Qt::PreciseTimer);
        m_Timer.setInterval(TICK_MS);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] { m_Ticks.push_back(Clock::now()); });
        m_Timer.start();
        m_Ticks.push_back(Clock::now());
    }

    // The longest gap between two ticks that overlaps [from, to].
    double LongestGapMs(Clock::time_point from, Clock::time_point to) const
    {
        double longest = 0;
        for (std::size_t i = 1; i < m_Ticks.size(); ++i)
            if (m_Ticks[i] >= from && m_Ticks[i - 1] <= to)
                longest = std::max(longest, Ms(m_Ticks[i] - m_Ticks[i - 1]));
        return longest;
    }

private:
    QTimer m_Timer;
    std::vector<Clock::time_point> m_Ticks;
};

// Serves the window's event loop for `period`, waking for nothing else.
void Serve(std::chrono::milliseconds period)
{
    QEventLoop loop;
    QTimer::singleShot(period, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves the window's event loop until `done` holds or `timeout` passes; returns `done()`.
bool ServeUntil(const std::function<bool()>& done, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         if (done() || Clock::now() >= deadline)
                             loop.quit();
                     });
    poll.start(20);
    loop.exec();
    return done();
}

int Burst(int argc, char** argv, int count)
{
    CSimulator sim;
    if (!sim.Start({"--count", std::to_string(count)}))
    {
        std::printf("| window | %6d | simulator failed: %s |\n", count, sim.Error().c_str());
        return 1;
    }
    UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    StartPaintThreads(); // as the program's own start does
    const double before = StatusKb("VmHWM") / 1024.0;

    CParvexDlg::Network network;
    network.nDiscoveryPort = sim.Port();
    CParvexDlg dlg(network);
    auto* list = dlg.Item<QListWidget>(IDC_DEVICE_LIST);
    int listed = 0;
    Clock::time_point first{}, last{};
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int from, int to)
                     {
                         const auto now = Clock::now();
                         if (listed == 0)
                             first = now;
                         last = now;
                         listed += to - from + 1;
                     });

    CStallMeter stalls;
    dlg.show();
    // The stop is read after each device reply, so "Stop Search" is clicked once the burst is
    // listed, or has gone quiet, as a user would after it.
    ServeUntil([&] { return listed >= count || (listed > 0 && Clock::now() - last > BURST_QUIET); },
               BURST_TIMEOUT);
    dlg.Presenter().OnSearchButtonClicked();
    const auto state = dlg.State();
    const bool ended =
        ServeUntil([&] { return !state->Session().IsSearchRunning(); }, BURST_TIMEOUT);
    const double peak = StatusKb("VmHWM") / 1024.0;

    std::printf("| window | %6d | %6d of %-6d | %9.3f s | %8.1f ms | %6.1f MiB (%5.1f before the "
                "window) |%s\n",
                count, listed, count, std::chrono::duration<double>(last - first).count(),
                listed > 0 ? stalls.LongestGapMs(first, last) : 0.0, peak, before,
                ended ? "" : " cycle still running at the time-out");
    dlg.reject();
    state->Workers().WaitForAll(5s);
    return 0;
}

int Flood(int argc, char** argv, int rate, int seconds)
{
    CSimulator sim;
    if (!sim.Start({"--count", "3", "--flood", std::to_string(rate), "--flood-seconds",
                    std::to_string(seconds), "--flood-junk", "30", "--flood-junk-kinds",
                    "random,truncated,untagged"}))
    {
        std::printf("| window | flood | simulator failed: %s |\n", sim.Error().c_str());
        return 1;
    }
    UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    StartPaintThreads(); // as the program's own start does
    CParvexDlg::Network network;
    network.nDiscoveryPort = sim.Port();
    CParvexDlg dlg(network);
    const QString listFull = QString::fromStdString(ListFullText(MAX_LISTED_DEVICES));
    Clock::time_point fullAt{};
    QObject::connect(dlg.Item<QLineEdit>(IDC_STATUS), &QLineEdit::textChanged,
                     [&](const QString& text)
                     {
                         if (text == listFull && fullAt == Clock::time_point{})
                             fullAt = Clock::now();
                     });

    const auto before = UdpCounters();
    CStallMeter stalls;
    const auto start = Clock::now();
    dlg.show();
    // The flood follows the first request only: "Stop Search" once it is over and its last
    // replies have been read.
    ServeUntil([] { return false; }, std::chrono::seconds(seconds) + BURST_QUIET);
    dlg.Presenter().OnSearchButtonClicked();
    const auto state = dlg.State();
    const bool ended = ServeUntil([&] { return !state->Session().IsSearchRunning(); },
                                  std::chrono::seconds(seconds) + BURST_TIMEOUT);
    const auto end = Clock::now();
    const double peak = StatusKb("VmHWM") / 1024.0;
    const int listed = dlg.Item<QListWidget>(IDC_DEVICE_LIST)->count();
    auto after = UdpCounters();
    const long long read = after["InDatagrams"] - before.at("InDatagrams");
    const long long dropped = after["RcvbufErrors"] - before.at("RcvbufErrors");
    char capText[32] = "no";
    if (fullAt != Clock::time_point{})
        std::snprintf(capText, sizeof capText, "at %.2f s",
                      std::chrono::duration<double>(fullAt - start).count());
    // The cycle ends with the 2-second wait after the last datagram of the flood.
    std::printf("| window | %7d/s | %3d s | %8lld | %8lld | %6d | %-9s | %8.1f ms | %6.2f s | "
                "%6.1f MiB |%s\n",
                rate, seconds, read, dropped, listed, capText, stalls.LongestGapMs(start, end),
                std::chrono::duration<double>(end - start).count() - seconds, peak,
                ended ? "" : " cycle still running at the time-out");
    dlg.reject();
    state->Workers().WaitForAll(5s);
    return 0;
}

// The time from a click on "Stop Search" to "Device Search Stopped by User", `rounds` windows
// for each stream: none, a minute of junk, a minute of new devices' replies. Each click comes
// at a random moment of the cycle after the site is listed.
int Stop(int argc, char** argv, int rounds, unsigned seed)
{
    struct Stream
    {
        const char* name;
        std::vector<std::string> flood;
    };
    const Stream streams[] = {
        {"quiet network", {}},
        {"junk stream 2000/s",
         {"--flood", "2000", "--flood-junk", "100", "--flood-junk-kinds",
          "random,truncated,oversized,untagged"}},
        {"reply stream 300/s", {"--flood", "300", "--flood-junk", "0"}},
    };
    UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    StartPaintThreads(); // as the program's own start does
    std::mt19937 random(seed);
    for (const Stream& stream : streams)
    {
        std::vector<std::string> arguments = {"--count", "3"};
        if (!stream.flood.empty())
        {
            arguments.insert(arguments.end(), stream.flood.begin(), stream.flood.end());
            arguments.insert(arguments.end(), {"--flood-seconds", "60", "--flood-times", "100"});
        }
        CSimulator sim;
        if (!sim.Start(arguments))
        {
            std::printf("| window | %-20s | simulator failed: %s |\n", stream.name,
                        sim.Error().c_str());
            continue;
        }
        std::vector<double> took;
        for (int round = 0; round < rounds; ++round)
        {
            CParvexDlg::Network network;
            network.nDiscoveryPort = sim.Port();
            CParvexDlg dlg(network);
            const auto state = dlg.State();
            Clock::time_point stoppedAt{};
            QObject::connect(dlg.Item<QLineEdit>(IDC_STATUS), &QLineEdit::textChanged,
                             [&](const QString& text)
                             {
                                 if (text == SEARCH_TEXT_STOPPED)
                                     stoppedAt = Clock::now();
                             });
            dlg.show();
            auto* list = dlg.Item<QListWidget>(IDC_DEVICE_LIST);
            if (ServeUntil([&] { return list->count() >= 3; }, 10s))
            {
                Serve(
                    std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1900)(random)));
                const auto clicked = Clock::now();
                dlg.Presenter().OnSearchButtonClicked();
                if (ServeUntil([&] { return stoppedAt != Clock::time_point{}; }, 60s))
                    took.push_back(Ms(stoppedAt - clicked));
            }
            dlg.reject();
            state->Workers().WaitForAll(5s);
        }
        std::sort(took.begin(), took.end());
        if (took.empty())
            std::printf("| window | %-20s | 0 of %2d | not measured |\n", stream.name, rounds);
        else
            std::printf("| window | %-20s | %2zu of %2d | %8.1f ms | %8.1f ms | %8.1f ms |\n",
                        stream.name, took.size(), rounds, took.front(), took[(took.size() - 1) / 2],
                        took.back());
    }
    return 0;
}

int Idle(int argc, char** argv, int seconds, bool noNetwork)
{
    // The whole process moves into an empty namespace before any thread starts, so the
    // window's worker finds no route for anything it sends.
    if (noNetwork && ::unshare(CLONE_NEWNET) != 0)
    {
        std::printf("| window | cannot make an empty network namespace: %s |\n",
                    std::strerror(errno));
        return 1;
    }
    UseOffscreenUnlessAsked();
    QApplication app(argc, argv);
    StartPaintThreads(); // as the program's own start does
    CParvexDlg::Network network;
    network.nDiscoveryPort = SILENT_PORT;
    CParvexDlg dlg(network);
    int failedCycles = 0;
    QObject::connect(dlg.Item<QLineEdit>(IDC_STATUS), &QLineEdit::textChanged,
                     [&](const QString& text)
                     {
                         if (text == SEARCH_TEXT_NO_NETWORK)
                             ++failedCycles;
                     });
    dlg.show();
    // Opening the window is not part of the search's idle cost.
    Serve(500ms);
    const double start = ProcessCpuSeconds();
    const auto began = Clock::now();
    Serve(std::chrono::seconds(seconds));
    const double cpu = ProcessCpuSeconds() - start;
    const double wall = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("| window    | %-30s | %5.1f s | %7.3f s | %6.3f %% | %3d |\n",
                noNetwork ? "every send fails (no network)" : "no device answers", wall, cpu,
                100.0 * cpu / wall, failedCycles);
    dlg.reject();
    dlg.State()->Workers().WaitForAll(7s);
    return 0;
}

int g_nCloseAfterMs = 0;

// Runs as the application object is constructed: once the main window is up, Esc goes to the
// widget with the focus after the chosen delay, the way the user closes the window.
void ArrangeClose()
{
    WhenMainWindowIsUp(
        [](CParvexDlg& dlg)
        {
            QTimer::singleShot(g_nCloseAfterMs, &dlg,
                               [&dlg]
                               {
                                   TellParent(std::to_string(MonotonicNs()));
                                   QWidget* focus = QApplication::focusWidget();
                                   QTest::keyClick(focus ? focus : &dlg, Qt::Key_Escape);
                               });
        });
}

int CloseChild(int argc, char** argv)
{
    g_nCloseAfterMs = std::atoi(argv[2]);
    UseOffscreenUnlessAsked();
    qAddPreRoutine(ArrangeClose);
    CParvexApp theApp;
    return theApp.Run(argc, argv);
}

struct CloseRound
{
    bool ok = false;
    double closeToEndMs = 0;
    std::string problem;
};

CloseRound RunCloseChild(const std::string& self, int delayMs)
{
    CloseRound round;
    const auto deadline = Clock::now() + CLOSE_CHILD_TIMEOUT;
    const ChildEnd child = RunChild({self, "close-child", std::to_string(delayMs)}, {},
                                    [&](const std::string&) { return Clock::now() >= deadline; });
    if (!child.started)
        round.problem = child.error;
    else if (child.killed)
        round.problem = "still running 20 s after it was started";
    else if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0)
        round.problem = "ended with status " + std::to_string(child.status);
    else if (std::atoll(child.said.c_str()) <= 0)
        round.problem = "ended before it was closed";
    else
    {
        round.ok = true;
        round.closeToEndMs =
            static_cast<double>(child.endedNs - std::atoll(child.said.c_str())) / 1e6;
    }
    return round;
}

int Close(int rounds, unsigned seed)
{
    // A thousand devices answering 2 ms apart: most of each cycle is a trickle of replies, so
    // the close lands while lines are being added as well as in the quiet wait after them.
    CSimulator sim;
    if (!sim.Start(
            {"--port", std::to_string(DISCOVERY_PORT), "--count", "1000", "--reply-gap", "2"}))
    {
        std::printf("| close | simulator on port %u failed: %s |\n", DISCOVERY_PORT,
                    sim.Error().c_str());
        return 1;
    }
    const std::string self = SelfPath();
    if (self.empty())
        return 1;

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(300, 3000);
    std::vector<double> figures;
    int failed = 0;
    for (int i = 0; i < rounds; ++i)
    {
        const int delayMs = delay(random);
        const CloseRound round = RunCloseChild(self, delayMs);
        if (round.ok)
            figures.push_back(round.closeToEndMs);
        else
        {
            ++failed;
            std::fprintf(stderr, "close round %d (Esc after %d ms): %s\n", i + 1, delayMs,
                         round.problem.c_str());
        }
    }
    std::sort(figures.begin(), figures.end());
    if (figures.empty())
    {
        std::printf("| in process: CParvexApp::Run, Esc   | 0 of %2d  | not measured |\n", rounds);
        return 1;
    }
    const auto slow = std::count_if(
        figures.begin(), figures.end(),
        [](double ms)
        { return ms > std::chrono::duration<double, std::milli>(model::WORKER_GRACE).count(); });
    std::printf("| in process: CParvexApp::Run, Esc   | %2zu of %2d | %7.1f ms | %7.1f ms | "
                "%7.1f ms | %2zd past the grace |\n",
                figures.size(), rounds, figures.front(), figures[figures.size() / 2],
                figures.back(), static_cast<std::ptrdiff_t>(slow));
    return failed == 0 ? 0 : 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: parvex_bench_window burst N | idle SECONDS [--no-network] | "
                         "close ROUNDS [--seed S] | flood RATE [SECONDS] | stop ROUNDS\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    // Every mode sends datagrams, the child of the close rounds too.
    if (!isolated::InsideOrSayWhyNot())
        return 1;
    const std::string mode = argv[1];
    if (mode == "close-child")
        return CloseChild(argc, argv);

    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int number = std::atoi(argv[2]);
    if (number <= 0)
        return Usage();
    if (mode == "burst")
        return Burst(argc, argv, number);
    if (mode == "idle")
        return Idle(argc, argv, number, argc > 3 && std::strcmp(argv[3], "--no-network") == 0);
    if (mode == "flood")
        return Flood(argc, argv, number, argc > 3 ? std::max(1, std::atoi(argv[3])) : 10);
    if (mode == "stop")
        return Stop(argc, argv, number, std::random_device{}());
    if (mode == "close")
    {
        const unsigned seed = argc > 4 && std::strcmp(argv[3], "--seed") == 0
                                  ? static_cast<unsigned>(std::strtoul(argv[4], nullptr, 10))
                                  : std::random_device{}();
        std::fprintf(stderr, "close rounds: seed %u\n", seed);
        return Close(number, seed);
    }
    return Usage();
}
