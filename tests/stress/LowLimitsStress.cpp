// The window with too few file descriptors or too little address space, under a flood of
// made-up devices up to the device list's cap. Each row is a child process that runs the
// program's own start and exit (CParvexApp::Run); once its window is up it lowers its own
// limit (Qt's start needs what it needs; what is tried is the program's own work), lets the
// flood come, then selects a line, clicks "Execute" and closes by Esc. The row passes when
// the program ends by itself with exit code 0, no sanitizer or C++ runtime spoke, every status
// text it showed is one of the program's own words and none is "Unexpected Error", and the
// flood was listed. Runs only inside the isolated test network.
//   parvex_stress_low_limits [--row NAME]

#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/SearchWorker.h"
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

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
#if defined(__SANITIZE_ADDRESS__)
// UndefinedBehaviorSanitizer, built with it, checks that memory can be read through a pipe of
// its own, so with no descriptor to spare it takes a sound object for a broken one.
constexpr bool RUNTIME_NEEDS_DESCRIPTORS = true;
#else
constexpr bool RUNTIME_NEEDS_DESCRIPTORS = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SANITIZED = true;
// A sanitizer build reads the flood several times slower.
constexpr int FLOOD_WAIT_MS = 40'000;
#else
constexpr bool SANITIZED = false;
constexpr int FLOOD_WAIT_MS = 20'000;
#endif
constexpr int LOCATE_WAIT_MS = 1'000;
constexpr auto ROW_TIMEOUT = std::chrono::milliseconds(FLOOD_WAIT_MS) + 30s;

enum class Limit
{
    Descriptors, // RLIMIT_NOFILE: room for this many new descriptors
    AddressSpace // RLIMIT_AS: this many MiB beyond the address space in use
};

struct Row
{
    const char* name;
    Limit limit;
    long amount;
};

const Row ROWS[] = {
    {"no descriptor to spare", Limit::Descriptors, 0},
    // Room for a part of the flood, not for 65,536 devices in the list and its lines.
    {"address space for part of the flood", Limit::AddressSpace, 24},
};

// The child.

const Row* g_pRow = nullptr;

// New descriptors take the lowest free number: a limit there lets none be opened.
long LowestFreeDescriptor()
{
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe >= 0)
        ::close(probe);
    return probe;
}

long AddressSpaceInUseMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::atol(line.c_str() + 7) / 1024;
    return 0;
}

std::string LowerLimit(const Row& row)
{
    rlimit limit{};
    std::string said;
    if (row.limit == Limit::Descriptors)
    {
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(LowestFreeDescriptor() + row.amount);
        said = "descriptors " + std::to_string(limit.rlim_cur);
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            return "setrlimit failed";
    }
    else
    {
        const long inUse = AddressSpaceInUseMiB();
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(inUse + row.amount) << 20;
        said = "address space " + std::to_string(inUse + row.amount) + " MiB";
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            return "setrlimit failed";
    }
    return said;
}

bool SearchHasEnded(const QString& status)
{
    return status.startsWith(QStringLiteral("Device list full")) ||
           status == QLatin1String(SEARCH_TEXT_OUT_OF_MEMORY) ||
           status == QLatin1String(SEARCH_TEXT_FAILED);
}

void Close(CParvexDlg& dlg)
{
    auto* list = dlg.Item<QListWidget>(IDC_DEVICE_LIST);
    TellParent("closed " + std::to_string(list->count()) + " lines");
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &dlg, Qt::Key_Escape);
}

// The user's turn once the flood is listed: a line, "Execute", and the close.
void ActAndClose(CParvexDlg& dlg)
{
    auto* list = dlg.Item<QListWidget>(IDC_DEVICE_LIST);
    if (list->count() > 0)
        list->setCurrentRow(0);
    dlg.Item<QAbstractButton>(IDC_EXECUTE)->click();
    QTimer::singleShot(LOCATE_WAIT_MS, &dlg, [&dlg] { Close(dlg); });
}

void ArrangeUser()
{
    WhenMainWindowIsUp(
        [](CParvexDlg& dlg)
        {
            // Once the search has listed its first device: its thread and that thread's memory
            // are there by then, so the limit leaves the flood the room the row gives it.
            auto* watch = new QTimer(&dlg);
            auto* shown = new QString;
            const auto began = std::chrono::steady_clock::now();
            // Every status text is told, up to the close; the user acts once.
            QObject::connect(watch, &QTimer::timeout, &dlg,
                             [&dlg, shown, began, limited = false, acted = false]() mutable
                             {
                                 if (!limited)
                                 {
                                     if (dlg.Item<QListWidget>(IDC_DEVICE_LIST)->count() == 0)
                                         return;
                                     limited = true;
                                     TellParent("limited to " + LowerLimit(*g_pRow));
                                 }
                                 const QString status = dlg.Item<QLineEdit>(IDC_STATUS)->text();
                                 if (status != *shown)
                                 {
                                     *shown = status;
                                     TellParent("status " + status.toStdString());
                                 }
                                 const bool waited = std::chrono::steady_clock::now() - began >
                                                     std::chrono::milliseconds(FLOOD_WAIT_MS);
                                 if (!acted && (SearchHasEnded(status) || waited))
                                 {
                                     acted = true;
                                     ActAndClose(dlg);
                                 }
                             });
            QObject::connect(&dlg, &QObject::destroyed, [shown] { delete shown; });
            watch->start(10);
        });
}

int Child(int argc, char** argv, const Row& row)
{
    g_pRow = &row;
    UseOffscreenUnlessAsked();
    qAddPreRoutine(ArrangeUser);
    CParvexApp theApp;
    return theApp.Run(argc, argv);
}

// The parent.

bool RuntimeSpoke(const std::string& text)
{
    for (const char* mark : {"Sanitizer", "runtime error:", "terminate called", "Aborted"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

// A status text that says nothing the user can act on.
bool IsUnclear(const std::string& text)
{
    return text.empty() || text == SEARCH_TEXT_FAILED;
}

std::vector<std::string> StatusTexts(const std::string& said)
{
    std::vector<std::string> texts;
    std::size_t at = 0;
    while ((at = said.find("status ", at)) != std::string::npos)
    {
        const std::size_t end = said.find('\n', at);
        texts.push_back(said.substr(at + 7, end - at - 7));
        at = end;
    }
    return texts;
}

bool RunRow(const std::string& self, const Row& row, const std::string& stderrPath)
{
    const auto started = std::chrono::steady_clock::now();
    const ChildEnd child =
        RunChild({self, "--child", row.name}, {stderrPath, SanitizerReportsToStderr()},
                 [&](const std::string&)
                 { return std::chrono::steady_clock::now() - started > ROW_TIMEOUT; });
    std::string story;
    bool passed =
        child.started && !child.killed && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
    if (!child.started)
        story += " could not start: " + child.error + ";";
    else if (child.killed)
        story += " HUNG;";
    else if (WIFSIGNALED(child.status))
        story += " killed by signal " + std::to_string(WTERMSIG(child.status)) + ";";
    else if (WEXITSTATUS(child.status) != 0)
        story += " exit code " + std::to_string(WEXITSTATUS(child.status)) + ";";

    const auto limitAt = child.said.find("limited to ");
    const auto closedAt = child.said.find("closed ");
    if (limitAt == std::string::npos || closedAt == std::string::npos)
    {
        passed = false;
        story += " the window did not come up and close as planned;";
    }
    else
        story += " " + child.said.substr(limitAt, child.said.find('\n', limitAt) - limitAt) + ", " +
                 child.said.substr(closedAt, child.said.find('\n', closedAt) - closedAt) + ";";
    if (closedAt != std::string::npos && std::atol(child.said.c_str() + closedAt + 7) == 0)
    {
        passed = false;
        story += " nothing of the flood was listed;";
    }
    for (const std::string& text : StatusTexts(child.said))
    {
        story += "\n    status: " + text;
        if (IsUnclear(text))
        {
            passed = false;
            story += "   <- says nothing the user can act on";
        }
    }
    // Short of memory, the search must have said so, or listed the flood to the cap.
    const std::vector<std::string> texts = StatusTexts(child.said);
    if (row.limit == Limit::AddressSpace &&
        std::find_if(texts.begin(), texts.end(),
                     [](const std::string& text) {
                         return text == SEARCH_TEXT_OUT_OF_MEMORY ||
                                text == ListFullText(MAX_LISTED_DEVICES);
                     }) == texts.end())
    {
        passed = false;
        story += "\n    neither the memory's end nor the full list was said";
    }
    // What it wrote to standard error is shown whenever the row fails: a library that gives
    // up (GLib ends by SIGTRAP) says why only there.
    const std::string said = ReadTextFile(stderrPath);
    if (RuntimeSpoke(said))
        passed = false;
    if (!passed && !said.empty())
        story += "\n--- its standard error ---\n" +
                 said.substr(said.size() > 4000 ? said.size() - 4000 : 0);
    std::printf("%s: %s%s\n", row.name, passed ? "passed" : "FAILED", story.c_str());
    std::fflush(stdout);
    return passed;
}

int Parent(const char* onlyRow)
{
    CSimulator sim;
    // Made-up devices only, each with an address and a MAC text of its own, past the cap.
    if (!sim.Start({"--port", std::to_string(DISCOVERY_PORT), "--count", "3", "--flood", "100000",
                    "--flood-seconds", "2", "--flood-junk", "0", "--flood-times", "100"}))
    {
        std::printf("the simulator did not start on port %u: %s\n%s\n", DISCOVERY_PORT,
                    sim.Error().c_str(), sim.Diagnostics().c_str());
        return 1;
    }
    const std::string self = SelfPath();
    const std::string stderrPath = sim.Directory().File("row-stderr.txt");
    int failed = 0;
    for (const Row& row : ROWS)
    {
        if (onlyRow && std::strcmp(onlyRow, row.name) != 0)
            continue;
        if (SANITIZED && row.limit == Limit::AddressSpace)
        {
            std::printf("%s: left out, a sanitizer build cannot run under an address-space "
                        "limit\n",
                        row.name);
            continue;
        }
        if (RUNTIME_NEEDS_DESCRIPTORS && row.limit == Limit::Descriptors)
        {
            std::printf("%s: left out, this build's sanitizer runtime needs descriptors of its "
                        "own\n",
                        row.name);
            continue;
        }
        failed += RunRow(self, row, stderrPath) ? 0 : 1;
    }
    return failed == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (!isolated::InsideOrSayWhyNot())
        return 1;
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
    {
        for (const Row& row : ROWS)
            if (std::strcmp(argv[2], row.name) == 0)
                return Child(argc, argv, row);
        return 2;
    }
    const char* onlyRow = argc == 3 && std::strcmp(argv[1], "--row") == 0 ? argv[2] : nullptr;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return Parent(onlyRow);
}
