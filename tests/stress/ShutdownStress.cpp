// Closes the window at random moments of searching, resetting and locating, round after round,
// and checks each time that the program ends promptly, cleanly, and without a word from a
// sanitizer. Each round is a child process that runs the program's own start and exit
// (CParvexApp::Run) against a simulator on the default port: at random moments it clicks
// "Reset Device", "Execute" or the search button, or picks a line, then closes the window by
// Esc, Enter or the close box 0 to 3 s later. Runs only inside the isolated test network.
//   parvex_stress_shutdown [--rounds N] [--seed S]

#include "search/ControlIds.h"
#include "support/IsolatedNetworkTest.h"
#include "testkit/AppChild.h"
#include "testkit/Process.h"
#include "testkit/Simulator.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/ParvexDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr int DEVICE_COUNT = 200;
// Once the window is closed the program waits the model's WORKER_GRACE (100 ms) for workers and
// then ends anyway. Every worker wait it could wrongly sit out is 2 s or longer (a reply wait,
// the reset's 3 s pause, a failed cycle's 5 s pause), so an end within this bound shows that
// none was waited for, with room for a slow sanitizer build.
constexpr auto PROMPT_END = 1500ms;
#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer sleeps this long in exit() while other threads still run (atexit_sleep_ms),
// to catch races with the exit itself; a worker ending in the grace may still be winding down.
constexpr auto EXIT_ALLOWANCE = 1000ms;
#else
constexpr auto EXIT_ALLOWANCE = 0ms;
#endif
// A whole round: start-up, up to 1 s of clicks, up to 3 s more to the close, and the end.
constexpr auto ROUND_TIMEOUT = 30s;
constexpr int MAX_CLICKS = 4;
constexpr int CLICKS_WITHIN_MS = 1000;
constexpr int CLOSE_WITHIN_MS = 3000;

std::string StressMac(int index)
{
    char text[32];
    std::snprintf(text, sizeof text, "02:1a:2b:00:%02x:%02x", (index >> 8) & 0xFF, index & 0xFF);
    return text;
}

// Devices on loopback addresses, so a locate request reaches the simulator and is answered.
// Every third type has no locate action, so "Execute" also meets a device it cannot serve.
std::string DevicesFile()
{
    static const char* const TYPES[] = {"TSQ", "Corvane", "Bridge"};
    std::ostringstream json;
    json << "[";
    for (int i = 0; i < DEVICE_COUNT; ++i)
    {
        json << (i ? "," : "") << R"({"ipaddr":"127.0.)" << (1 + i / 200) << "." << (10 + i % 200)
             << R"(","netmask":"255.0.0.0","gateway":"127.0.0.1","iptype":1,"macaddr":")"
             << StressMac(i) << R"(","desc":"Stress unit )" << i << R"(","type":")" << TYPES[i % 3]
             << R"(","sn":"ST-)" << i << R"("})";
    }
    json << "]";
    return json.str();
}

// The child: the program, and a user who follows a plan.

enum class Click
{
    Reset,
    Execute,
    SearchButton,
    PickLine
};

enum class CloseBy
{
    Escape,
    Enter,
    CloseBox
};

struct Plan
{
    std::vector<std::pair<int, Click>> clicks; // at milliseconds after the window is up
    int closeAtMs = 0;
    CloseBy closeBy = CloseBy::Escape;
    int resetDevice = 0;
};

const char* Name(Click click)
{
    switch (click)
    {
    case Click::Reset:
        return "Reset";
    case Click::Execute:
        return "Execute";
    case Click::SearchButton:
        return "Stop/Start";
    case Click::PickLine:
        return "PickLine";
    }
    return "?";
}

const char* Name(CloseBy how)
{
    switch (how)
    {
    case CloseBy::Escape:
        return "Esc";
    case CloseBy::Enter:
        return "Enter";
    case CloseBy::CloseBox:
        return "the close box";
    }
    return "?";
}

Plan MakePlan(unsigned seed)
{
    std::mt19937 random(seed);
    Plan plan;
    const int clicks = std::uniform_int_distribution<int>(0, MAX_CLICKS)(random);
    int last = 0;
    for (int i = 0; i < clicks; ++i)
    {
        const int at = std::uniform_int_distribution<int>(0, CLICKS_WITHIN_MS)(random);
        const auto click = static_cast<Click>(std::uniform_int_distribution<int>(0, 3)(random));
        plan.clicks.emplace_back(at, click);
        last = std::max(last, at);
    }
    std::sort(plan.clicks.begin(), plan.clicks.end());
    plan.closeAtMs = last + std::uniform_int_distribution<int>(0, CLOSE_WITHIN_MS)(random);
    plan.closeBy = static_cast<CloseBy>(std::uniform_int_distribution<int>(0, 2)(random));
    plan.resetDevice = std::uniform_int_distribution<int>(0, DEVICE_COUNT - 1)(random);
    return plan;
}

std::string Describe(const Plan& plan)
{
    std::string text;
    for (const auto& [at, click] : plan.clicks)
        text += std::string(Name(click)) + " at " + std::to_string(at) + " ms, ";
    return text + "close by " + Name(plan.closeBy) + " at " + std::to_string(plan.closeAtMs) +
           " ms";
}

Plan g_Plan;

void DoClick(CParvexDlg& dlg, Click click)
{
    switch (click)
    {
    case Click::Reset:
        dlg.Item<QLineEdit>(IDC_RESET_MAC)
            ->setText(QString::fromStdString(StressMac(g_Plan.resetDevice)));
        dlg.Item<QAbstractButton>(IDC_RESET_BUTTON)->click();
        break;
    case Click::Execute:
        dlg.Item<QAbstractButton>(IDC_EXECUTE)->click();
        break;
    case Click::SearchButton:
        dlg.Item<QAbstractButton>(IDC_SEARCH_BUTTON)->click();
        break;
    case Click::PickLine:
    {
        auto* list = dlg.Item<QListWidget>(IDC_DEVICE_LIST);
        if (list->count() > 0)
            list->setCurrentRow(list->count() / 2);
        break;
    }
    }
}

void DoClose(CParvexDlg& dlg)
{
    // What the window showed as it closed tells which state the round caught.
    const QString status = dlg.Item<QLineEdit>(IDC_STATUS)->text();
    TellParent("closed " + std::to_string(MonotonicNs()) + " " +
               std::to_string(dlg.Item<QListWidget>(IDC_DEVICE_LIST)->count()) + " lines, \"" +
               status.toStdString() + "\"");
    switch (g_Plan.closeBy)
    {
    case CloseBy::Escape:
    {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &dlg, Qt::Key_Escape);
        break;
    }
    case CloseBy::Enter:
    {
        // Enter on a push button would click it: the focus goes to the list box first.
        QWidget* list = dlg.GetDlgItem(IDC_DEVICE_LIST);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        break;
    }
    case CloseBy::CloseBox:
        dlg.close();
        break;
    }
}

// Runs as the application object is constructed; the plan starts once the main window is up.
void ArrangeUser()
{
    WhenMainWindowIsUp(
        [](CParvexDlg& dlg)
        {
            for (const auto& [at, click] : g_Plan.clicks)
                QTimer::singleShot(at, &dlg, [&dlg, click = click] { DoClick(dlg, click); });
            QTimer::singleShot(g_Plan.closeAtMs, &dlg, [&dlg] { DoClose(dlg); });
        });
}

int Child(int argc, char** argv, unsigned seed)
{
    g_Plan = MakePlan(seed);
    UseOffscreenUnlessAsked();
    qAddPreRoutine(ArrangeUser);
    CParvexApp theApp;
    return theApp.Run(argc, argv);
}

// The parent: one child per round.

bool SanitizerSpoke(const std::string& text)
{
    for (const char* mark : {"Sanitizer", "runtime error:"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

struct RoundResult
{
    bool passed = false;
    std::string story;
};

RoundResult RunRound(const std::string& self, unsigned seed, const std::string& stderrPath)
{
    RoundResult result;
    result.story = Describe(MakePlan(seed));
    const auto started = Clock::now();
    const ChildEnd child =
        RunChild({self, "--child", std::to_string(seed)}, {stderrPath, SanitizerReportsToStderr()},
                 [&](const std::string& said)
                 {
                     const auto closedAt = said.find("closed ");
                     const bool late =
                         closedAt != std::string::npos &&
                         MonotonicNs() - std::atoll(said.c_str() + closedAt + 7) >
                             std::chrono::nanoseconds(4 * (PROMPT_END + EXIT_ALLOWANCE)).count();
                     return late || Clock::now() - started > ROUND_TIMEOUT;
                 });
    if (!child.started)
    {
        result.story += ": " + child.error;
        return result;
    }
    const std::string& said = child.said;
    const int status = child.status;
    const std::int64_t ended = child.endedNs;
    const bool hung = child.killed;

    const std::string errors = ReadTextFile(stderrPath);
    const auto closedAt = said.find("closed ");
    if (hung)
        result.story +=
            closedAt == std::string::npos ? ": HUNG before the close" : ": HUNG after the close";
    else if (closedAt == std::string::npos)
        result.story += ": ended before the close, status " + std::to_string(status);
    else
    {
        const double afterMs =
            static_cast<double>(ended - std::atoll(said.c_str() + closedAt + 7)) / 1e6;
        const std::size_t shownAt = said.find(' ', closedAt + 7);
        const std::size_t shownEnd = said.find('\n', closedAt);
        if (shownAt < shownEnd && shownEnd != std::string::npos)
            result.story += " (" + said.substr(shownAt + 1, shownEnd - shownAt - 1) + ")";
        char figure[64];
        std::snprintf(figure, sizeof figure, ": ended %.0f ms after the close", afterMs);
        result.story += figure;
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!clean)
            result.story += WIFSIGNALED(status)
                                ? ", killed by signal " + std::to_string(WTERMSIG(status))
                                : ", exit code " + std::to_string(WEXITSTATUS(status));
        const double boundMs =
            std::chrono::duration<double, std::milli>(PROMPT_END + EXIT_ALLOWANCE).count();
        if (afterMs > boundMs)
            result.story += ", NOT PROMPT";
        result.passed = clean && afterMs <= boundMs;
    }
    if (SanitizerSpoke(errors))
    {
        result.passed = false;
        result.story += ", SANITIZER REPORT:\n" + errors;
    }
    else if (!result.passed && !errors.empty())
        result.story += "\n--- its standard error ---\n" +
                        errors.substr(errors.size() > 4000 ? errors.size() - 4000 : 0);
    return result;
}

int Parent(int rounds, unsigned seed)
{
    CSimulator sim;
    const std::string devices = sim.Directory().Write("devices.json", DevicesFile());
    // Replies 5 ms apart: a cycle is 1 s of lines and then its 2 s wait, so the clicks and the
    // close land in both.
    if (!sim.Start(
            {"--devices", devices, "--port", std::to_string(DISCOVERY_PORT), "--reply-gap", "5"}))
    {
        std::printf("the simulator did not start on port %u: %s\n%s\n", DISCOVERY_PORT,
                    sim.Error().c_str(), sim.Diagnostics().c_str());
        return 1;
    }
    const std::string self = SelfPath();
    if (self.empty())
        return 1;
    const std::string stderrPath = sim.Directory().File("round-stderr.txt");

    std::printf("shutdown stress: %d rounds, seed %u (repeat with --seed %u)\n", rounds, seed,
                seed);
    int failed = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const RoundResult result = RunRound(self, seed + static_cast<unsigned>(round), stderrPath);
        std::printf("round %2d: %s%s\n", round + 1,
                    result.passed ? "" : "FAILED: ", result.story.c_str());
        std::fflush(stdout);
        failed += result.passed ? 0 : 1;
    }
    std::printf("%d passed, %d failed\n", rounds - failed, failed);
    return failed == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    // The rounds' children search too: they check for themselves.
    if (!isolated::InsideOrSayWhyNot())
        return 1;
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return Child(argc, argv, static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));

    int rounds = 50;
    unsigned seed = std::random_device{}();
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seed") == 0)
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Parent(rounds, seed);
}
