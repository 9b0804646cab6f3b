// Program start to the first device line of the Qt window, the figure the Windows window's
// bench gives for parvex.exe. The whole program (CParvexApp::Run) runs in a child process,
// with a simulator on the discovery port; the child tells the moment its device list first
// holds a line, and the parent counts from just before it started the child.
//   parvex_bench_qt_start ROUNDS
// Inside the isolated test network only; offscreen unless QT_QPA_PLATFORM says otherwise.

#include "search/ControlIds.h"
#include "testkit/AppChild.h"
#include "testkit/IsolatedNetwork.h"
#include "testkit/Simulator.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/ParvexDlg.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr auto CHILD_TIMEOUT = std::chrono::seconds(20);

// Runs as the application object is made: once the window is up, the list is watched every
// millisecond; at its first line the moment goes to the parent and the window closes.
void WatchFirstLine()
{
    WhenMainWindowIsUp(
        [](CParvexDlg& dlg)
        {
            auto* list = dlg.Item<QListWidget>(IDC_DEVICE_LIST);
            auto* poll = new QTimer(&dlg);
            poll->setTimerType(Qt::PreciseTimer);
            QObject::connect(poll, &QTimer::timeout, &dlg,
                             [list, poll, &dlg]
                             {
                                 if (list->count() == 0)
                                     return;
                                 poll->stop();
                                 TellParent(std::to_string(MonotonicNs()));
                                 dlg.reject();
                             });
            poll->start(1);
        });
}

int Child(int argc, char** argv)
{
    UseOffscreenUnlessAsked();
    qAddPreRoutine(WatchFirstLine);
    CParvexApp theApp;
    return theApp.Run(argc, argv);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "child")
        return Child(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 0;
    if (rounds <= 0)
    {
        std::fprintf(stderr, "usage: parvex_bench_qt_start ROUNDS\n");
        return 2;
    }
    if (!isolated::InsideOrSayWhyNot())
        return 2;
    CSimulator sim;
    if (!sim.Start({"--port", "61000", "--count", "3"}))
    {
        std::printf("| parvex (Qt)        | simulator failed: %s |\n", sim.Error().c_str());
        return 1;
    }
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round)
    {
        const std::int64_t start = MonotonicNs();
        const auto deadline = std::chrono::steady_clock::now() + CHILD_TIMEOUT;
        const ChildEnd child = RunChild({SelfPath(), "child"}, {},
                                        [&](const std::string&)
                                        { return std::chrono::steady_clock::now() >= deadline; });
        const std::int64_t firstLine = std::atoll(child.said.c_str());
        if (child.started && !child.killed && firstLine > start)
            times.push_back(static_cast<double>(firstLine - start) / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (times.empty())
    {
        std::printf("| parvex (Qt)        |  0 of %2d | not measured |\n", rounds);
        return 0;
    }
    std::printf("| parvex (Qt)        | %2zu of %2d | %7.1f ms | %7.1f ms | %7.1f ms |\n",
                times.size(), rounds, times.front(), times[(times.size() - 1) / 2], times.back());
    return 0;
}
