/*
 * Runs the simulator as a child process and follows it through files in a temporary directory.
 * Start launches it, polls for the ready file and takes the port from the JSON in it.
 * ReloadDevices and WaitForFloodSummary then watch the captured standard error for known phrases,
 * and FloodFigure picks numbers out of that text. Start must have succeeded before a reload, which
 * needs the process id from the ready file. Most failures put Diagnostics into m_strError, so a
 * test's message carries the command line and recent output.
 */
#include "testkit/Simulator.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

namespace
{
constexpr auto POLL_PERIOD = std::chrono::milliseconds(5);
constexpr std::size_t LOG_LINES_SHOWN = 20;
} // namespace

// The child is stopped here, before the members go, so it has ended by the time m_Directory
// removes the files it writes.
CSimulator::~CSimulator()
{
    if (m_Process.IsRunning())
        m_Process.Stop(STOP_TIMEOUT);
}

std::string CSimulator::ProgramPath()
{
#ifdef PARVEX_SIM_PATH
    return PARVEX_SIM_PATH;
#else
    return "parvex-sim";
#endif
}

bool CSimulator::Start(const std::vector<std::string>& arguments,
                       std::chrono::milliseconds readyTimeout)
{
    m_strError.clear();
    if (m_Directory.Path().empty())
    {
        m_strError = "no directory for the simulator's files";
        return false;
    }
    const std::string readyPath = m_Directory.File("ready.json");
    m_Log.SetPath(m_Directory.File("sim.log"));

    // Only an argument that is exactly "--port" keeps the default port from being added. The
    // caller's arguments come last, after the ones set here.
    m_CommandLine = {ProgramPath()};
    // A port of the system's choice cannot clash with a simulator of a test running beside.
    if (std::find(arguments.begin(), arguments.end(), "--port") == arguments.end())
        m_CommandLine.insert(m_CommandLine.end(), {"--port", "0"});
    m_CommandLine.insert(m_CommandLine.end(), {"--log", m_Log.Path(), "--ready-file", readyPath});
    m_CommandLine.insert(m_CommandLine.end(), arguments.begin(), arguments.end());

    ProcessOptions options;
    options.stdoutPath = m_Directory.File("stdout.txt");
    // ReloadDevices, Diagnostics and WaitForFloodSummary read this file by the same name.
    options.stderrPath = m_Directory.File("stderr.txt");
    if (!m_Process.Start(m_CommandLine, options))
    {
        m_strError = m_Process.Error();
        return false;
    }

    const auto deadline = std::chrono::steady_clock::now() + readyTimeout;
    while (!std::filesystem::exists(readyPath))
    {
        // Checked before the deadline, so a child that fails at startup is reported at once with
        // its status and not after the whole timeout.
        if (!m_Process.IsRunning())
        {
            m_strError = "parvex-sim ended before it was ready, with status " +
                         std::to_string(m_Process.ExitStatus().value_or(-1)) + "\n" + Diagnostics();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            m_strError = "parvex-sim was not ready in time\n" + Diagnostics();
            return false;
        }
        std::this_thread::sleep_for(POLL_PERIOD);
    }
    // On Windows a file that has just been renamed into place can still be held by the
    // renaming call for a moment, and then cannot be opened: read until it can, or time is up.
    m_Ready = nlohmann::json::parse(ReadTextFile(readyPath), nullptr, false);
    // An empty or half-read file parses to a discarded value, not an exception, and so is read
    // again. The deadline is the one from above: both waits share readyTimeout.
    while (!m_Ready.is_object() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(POLL_PERIOD);
        m_Ready = nlohmann::json::parse(ReadTextFile(readyPath), nullptr, false);
    }
    // A port given as a string or a negative number is refused here, before get() converts it.
    if (!m_Ready.is_object() || !m_Ready.contains("port") || !m_Ready["port"].is_number_unsigned())
    {
        m_strError = "parvex-sim's ready file names no port\n" + Diagnostics();
        return false;
    }
    m_nPort = m_Ready["port"].get<std::uint16_t>();
    return true;
}

// The directory stays after the stop, so the log and standard error can still be read.
std::optional<int> CSimulator::Stop(std::chrono::milliseconds timeout)
{
    return m_Process.Stop(timeout);
}

bool CSimulator::ReloadDevices(std::chrono::milliseconds timeout)
{
    // value() throws when m_Ready is not an object, as before Start, when it is null. A ready file
    // without a pid gives -1, which the next check refuses; as a POSIX process id, zero or less
    // would name a group.
    const long pid = m_Ready.value("pid", -1L);
    if (pid <= 0 || !RequestSimulatorReload(pid))
    {
        m_strError = "the reload request could not be sent\n" + Diagnostics();
        return false;
    }
    // Standard error keeps the messages of earlier reloads, so the total is what counts: after one
    // successful reload, the next waits for two messages.
    const int wanted = m_nReloads + 1;
    const auto reloads = [this]
    {
        const std::string text = ReadTextFile(m_Directory.File("stderr.txt"));
        int count = 0;
        // Moving `at` one past each match makes the next search go on to a later message instead
        // of finding the same one again.
        for (std::size_t at = 0; (at = text.find("parvex-sim: reloaded", at)) != std::string::npos;
             ++at)
            ++count;
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (reloads() < wanted)
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            m_strError = "parvex-sim did not reload in time\n" + Diagnostics();
            return false;
        }
        std::this_thread::sleep_for(POLL_PERIOD);
    }
    m_nReloads = wanted;
    return true;
}

std::string CSimulator::Diagnostics() const
{
    std::ostringstream text;
    text << "command:";
    for (const std::string& argument : m_CommandLine)
        text << ' ' << argument;
    text << "\nstderr:\n" << ReadTextFile(m_Directory.File("stderr.txt"));
    const std::vector<nlohmann::json> lines = m_Log.Lines();
    // The comparison keeps the unsigned subtraction from wrapping: 25 lines start at 5 and show
    // 20, while 7 lines start at 0 and show all.
    const std::size_t first = lines.size() > LOG_LINES_SHOWN ? lines.size() - LOG_LINES_SHOWN : 0;
    text << "log (" << lines.size() << " lines, the last " << lines.size() - first << "):\n";
    for (std::size_t index = first; index < lines.size(); ++index)
        text << "  " << (lines[index].is_discarded() ? "<not JSON>" : lines[index].dump()) << '\n';
    return text.str();
}

// Reads before looking at the clock, so even a zero timeout returns the current text. The result
// does not say whether the summary came; FloodFigure gives -1 for a text without it.
std::string CSimulator::WaitForFloodSummary(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        std::string text = ReadTextFile(m_Directory.File("stderr.txt"));
        if (text.find("flood to ") != std::string::npos ||
            std::chrono::steady_clock::now() >= deadline)
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

long long FloodFigure(const std::string& text, const std::string& key)
{
    // The last summary counts when the text holds several.
    const std::size_t summary = text.rfind("flood to ");
    if (summary == std::string::npos)
        return -1;
    const std::size_t at = text.find(" " + key, summary);
    if (at == std::string::npos)
        return -1;
    // Walks back over the digits before the space: in "19998 datagrams sent, 0 failed" the key
    // "failed" gives 0 and "datagrams sent" gives 19998. A key with no digit directly before it
    // gives -1.
    std::size_t begin = at;
    while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9')
        --begin;
    if (begin == at)
        return -1;
    return std::stoll(text.substr(begin, at - begin));
}
