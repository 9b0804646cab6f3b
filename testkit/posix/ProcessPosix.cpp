/*
 * Starts a child program with its own files and environment, and follows it until it has ended and
 * been reaped. StartChild() forks and learns through a pipe whether exec worked; from then on
 * m_nPid names the child and m_nExitStatus stays empty until Reap() collects it. IsRunning(),
 * Signal(), Wait() and Stop() all go through Reap(), so a process id is not used again once its
 * child has been collected. The destructor kills and reaps a child that has not been collected
 * yet.
 */
#include "testkit/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace
{
constexpr auto POLL_PERIOD = std::chrono::milliseconds(5);

int OpenOrNull(const std::string& path, int flags)
{
    // Close-on-exec keeps these descriptors out of programs started elsewhere; the copies that
    // dup2 makes in the child lose the flag and so survive exec.
    return ::open(path.empty() ? "/dev/null" : path.c_str(), flags | O_CLOEXEC, 0644);
}

// The pointers lead into the strings of `texts`, which must outlive them unchanged; exec needs the
// null pointer at the end.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra)
{
    std::vector<std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry)
    {
        const std::string text(*entry);
        // The name keeps its '=', so that an added PATH=/x replaces PATH=... but leaves PATHS=...
        // alone.
        const std::string name = text.substr(0, text.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : extra)
            replaced = replaced || added.compare(0, name.size(), name) == 0;
        if (!replaced)
            merged.push_back(text);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

CProcess::~CProcess()
{
    // Killing alone would leave a zombie, so the child is also waited for.
    if (m_nPid > 0 && !m_nExitStatus)
    {
        ::kill(m_nPid, SIGKILL);
        Reap(true);
    }
}

bool CProcess::StartChild(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    // Everything the child needs is made here: between fork and exec it may only make
    // async-signal-safe calls, since the test runner can have other threads.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = MergedEnvironment(options.environment);
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> environmentPointers = Pointers(environment);

    const int input = OpenOrNull(options.stdinPath, O_RDONLY);
    const int output = OpenOrNull(options.stdoutPath, O_WRONLY | O_CREAT | O_TRUNC);
    const int errors = OpenOrNull(options.stderrPath, O_WRONLY | O_CREAT | O_TRUNC);
    int report[2] = {-1, -1};
    if (input < 0 || output < 0 || errors < 0 || ::pipe2(report, O_CLOEXEC) != 0)
    {
        m_strError = std::string("cannot prepare the child's files: ") + std::strerror(errno);
        for (int descriptor : {input, output, errors, report[0], report[1]})
            if (descriptor >= 0)
                ::close(descriptor);
        return false;
    }

    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
    {
        // A test runner that dies must not leave its programs running.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl was called, no death signal will come; a changed parent
        // id shows that case.
        if (::getppid() != parent)
            ::_exit(127);
        // The signal mask is inherited through fork and exec; a blocked SIGTERM would make Stop()
        // wait out its whole timeout.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(errors, STDERR_FILENO);
        // A name with a slash is a path and is run as it stands; any other is looked up in the
        // PATH of the test runner, not in that of the child's new environment.
        if (std::strchr(argumentPointers[0], '/'))
            ::execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        else
            ::execvpe(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        // Only a failed exec comes this far; its errno goes to the parent as the bytes of one int.
        const int failure = errno;
        [[maybe_unused]] const ssize_t written = ::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }

    // The parent must close its own writing end too, or the read below would never see the end of
    // the pipe.
    for (int descriptor : {input, output, errors, report[1]})
        ::close(descriptor);
    if (child < 0)
    {
        m_strError = std::string("fork failed: ") + std::strerror(errno);
        ::close(report[0]);
        return false;
    }
    m_nPid = child;
    m_nExitStatus.reset();

    // The pipe closes without a word on a successful exec; otherwise it carries errno.
    int failure = 0;
    ssize_t length;
    do
        length = ::read(report[0], &failure, sizeof failure);
    while (length < 0 && errno == EINTR);
    ::close(report[0]);
    // The child has exited with 127 and is reaped here. m_nPid stays set with that status, so
    // later calls see an ended child.
    if (length == sizeof failure)
    {
        Reap(true);
        m_strError = "cannot run " + argv[0] + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

bool CProcess::Reap(bool block)
{
    // True means that nothing is left to wait for. A second waitpid on a collected child would
    // fail, and its id may already belong to another process.
    if (m_nPid <= 0 || m_nExitStatus)
        return true;
    int status = 0;
    pid_t result;
    do
        result = ::waitpid(m_nPid, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result != m_nPid)
        return false;
    // An exit code is kept as it is and a signal is made negative: exit(3) gives 3, a SIGKILL
    // gives -9.
    if (WIFEXITED(status))
        m_nExitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        m_nExitStatus = -WTERMSIG(status);
    return true;
}

bool CProcess::IsRunning()
{
    // Asking also collects the status of a child that has just ended.
    return m_nPid > 0 && !Reap(false);
}

bool CProcess::Signal(int signal)
{
    // The check comes first because an ended child is reaped by it, and its id must not be
    // signalled afterwards.
    return IsRunning() && ::kill(m_nPid, signal) == 0;
}

std::optional<int> CProcess::Wait(std::chrono::milliseconds timeout)
{
    if (m_nPid <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The child is looked at before the clock, so even a timeout of zero reports one that has
    // already ended.
    while (!Reap(false))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(POLL_PERIOD);
    }
    return m_nExitStatus;
}

// Gives the status only if the child ended within the timeout after SIGTERM. A child that had to
// be killed gives nullopt, while m_nExitStatus then holds the negative signal number.
std::optional<int> CProcess::Stop(std::chrono::milliseconds timeout)
{
    if (m_nPid <= 0)
        return std::nullopt;
    Signal(SIGTERM);
    if (const std::optional<int> status = Wait(timeout))
        return status;
    ::kill(m_nPid, SIGKILL);
    Reap(true);
    return std::nullopt;
}
