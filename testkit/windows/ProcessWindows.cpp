#include "testkit/Process.h"

#include "platform/SystemErrorText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

// CProcess on Windows. Windows programs cannot send each other signals, and a console control
// event reaches only programs that share a console, which a test runner under wine does not
// have: Signal() therefore fails, and Stop() ends the child at once (TerminateProcess), as the
// POSIX version does with a child that outlives its SIGTERM. Children go into a job that is
// killed when the test program ends, however it ends.

namespace
{
constexpr UINT KILLED_EXIT_CODE = 137;

struct ChildHandles
{
    HANDLE hProcess = nullptr;
    HANDLE hJob = nullptr;
};

// The header keeps only the process id; the handles that go with it are kept here.
std::mutex g_HandlesLock;
std::map<const CProcess*, ChildHandles> g_Handles;

ChildHandles HandlesOf(const CProcess* process)
{
    std::lock_guard lock(g_HandlesLock);
    const auto found = g_Handles.find(process);
    return found == g_Handles.end() ? ChildHandles{} : found->second;
}

void ForgetHandles(const CProcess* process)
{
    std::lock_guard lock(g_HandlesLock);
    const auto found = g_Handles.find(process);
    if (found == g_Handles.end())
        return;
    ::CloseHandle(found->second.hProcess);
    if (found->second.hJob)
        ::CloseHandle(found->second.hJob);
    g_Handles.erase(found);
}

// One argument as the C runtime's command-line splitter reads it back: quoted when it holds a
// blank or a quote or is empty; a quote escaped, and the backslashes before a quote doubled.
void AppendArgument(std::string& line, const std::string& argument)
{
    if (!line.empty())
        line += ' ';
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    {
        line += argument;
        return;
    }
    line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, '\\');
    line += '"';
}

bool SameName(const std::string& entry, const std::string& name)
{
    return entry.size() > name.size() && entry[name.size()] == '=' &&
           std::equal(name.begin(), name.end(), entry.begin(),
                      [](char a, char b)
                      {
                          return std::toupper(static_cast<unsigned char>(a)) ==
                                 std::toupper(static_cast<unsigned char>(b));
                      });
}

// Ours with `extra` (NAME=VALUE) added or put in place; names are compared without case.
std::string EnvironmentBlock(const std::vector<std::string>& extra)
{
    std::vector<std::string> entries;
    if (char* block = ::GetEnvironmentStringsA())
    {
        for (const char* entry = block; *entry; entry += std::strlen(entry) + 1)
            entries.emplace_back(entry);
        ::FreeEnvironmentStringsA(block);
    }
    for (const std::string& added : extra)
    {
        const std::string name = added.substr(0, added.find('='));
        std::erase_if(entries, [&](const std::string& entry) { return SameName(entry, name); });
        entries.push_back(added);
    }
    std::string joined;
    for (const std::string& entry : entries)
        joined.append(entry).push_back('\0');
    joined.push_back('\0');
    return joined;
}

HANDLE OpenForChild(const std::string& path, bool write)
{
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    // Shared every way, so that the test reads what the child writes while it runs, and the
    // test's folder can go even if a child still holds a file.
    return ::CreateFileA(path.empty() ? "NUL" : path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
constexpr int START_ATTEMPTS = 3;
constexpr DWORD START_RETRY_PAUSE_MS = 200;
} // namespace

CProcess::~CProcess()
{
    if (m_nPid > 0 && !m_nExitStatus)
    {
        const ChildHandles handles = HandlesOf(this);
        ::TerminateProcess(handles.hProcess, KILLED_EXIT_CODE);
        ::WaitForSingleObject(handles.hProcess, INFINITE);
    }
    ForgetHandles(this);
}

bool CProcess::StartChild(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    std::string line;
    for (const std::string& argument : argv)
        AppendArgument(line, argument);
    std::string environment = EnvironmentBlock(options.environment);

    const HANDLE input = OpenForChild(options.stdinPath, false);
    const HANDLE output = OpenForChild(options.stdoutPath, true);
    const HANDLE errors = OpenForChild(options.stderrPath, true);
    const auto closeFiles = [&]
    {
        for (const HANDLE file : {input, output, errors})
            if (file != INVALID_HANDLE_VALUE)
                ::CloseHandle(file);
    };
    if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE ||
        errors == INVALID_HANDLE_VALUE)
    {
        m_strError =
            "cannot prepare the child's files: " + platform::SystemErrorText(::GetLastError());
        closeFiles();
        return false;
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION started{};
    // Suspended until it is in the job, so that nothing it starts escapes the job either.
    // Wine now and then fails a start with ERROR_INTERNAL_ERROR while its server is busy with
    // another process's start; the same start a moment later goes through.
    BOOL created = FALSE;
    DWORD failure = ERROR_SUCCESS;
    for (int attempt = 0; attempt < START_ATTEMPTS; ++attempt)
    {
        if (attempt > 0)
            ::Sleep(START_RETRY_PAUSE_MS);
        created = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                                   CREATE_SUSPENDED | CREATE_NO_WINDOW, environment.data(), nullptr,
                                   &startup, &started);
        failure = ::GetLastError();
        if (created || failure != ERROR_INTERNAL_ERROR)
            break;
    }
    closeFiles();
    if (!created)
    {
        m_strError = "cannot run " + argv[0] + ": " + platform::SystemErrorText(failure);
        return false;
    }

    HANDLE job = ::CreateJobObjectA(nullptr, nullptr);
    if (job)
    {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                       sizeof limits) ||
            !::AssignProcessToJobObject(job, started.hProcess))
        {
            ::CloseHandle(job);
            job = nullptr;
        }
    }
    ::ResumeThread(started.hThread);
    ::CloseHandle(started.hThread);
    {
        std::lock_guard lock(g_HandlesLock);
        g_Handles[this] = {started.hProcess, job};
    }
    m_nPid = static_cast<int>(started.dwProcessId);
    m_nExitStatus.reset();
    return true;
}

bool CProcess::Reap(bool block)
{
    if (m_nPid <= 0 || m_nExitStatus)
        return true;
    const HANDLE process = HandlesOf(this).hProcess;
    if (::WaitForSingleObject(process, block ? INFINITE : 0) != WAIT_OBJECT_0)
        return false;
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    m_nExitStatus = static_cast<int>(code);
    return true;
}

bool CProcess::IsRunning()
{
    return m_nPid > 0 && !Reap(false);
}

bool CProcess::Signal(int)
{
    return false;
}

std::optional<int> CProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_nPid <= 0)
        return std::nullopt;
    const HANDLE process = HandlesOf(this).hProcess;
    if (!m_nExitStatus &&
        ::WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    Reap(true);
    return m_nExitStatus;
}

std::optional<int> CProcess::Stop(std::chrono::milliseconds)
{
    if (m_nPid <= 0)
        return std::nullopt;
    if (Reap(false))
        return m_nExitStatus;
    ::TerminateProcess(HandlesOf(this).hProcess, KILLED_EXIT_CODE);
    Reap(true);
    return std::nullopt;
}
