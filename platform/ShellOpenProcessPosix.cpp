#include "platform/ShellOpenProcess.h"

#include "platform/DetachedThread.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

extern char** environ;

namespace platform::process
{
namespace
{
using Clock = std::chrono::steady_clock;

// A child must not inherit handlers, ignored signals or a blocked mask from whichever of our
// threads starts it: a browser that ignores SIGPIPE or SIGINT behaves oddly.
class CSpawnAttributes
{
public:
    explicit CSpawnAttributes(short extraFlags)
    {
        m_bReady = ::posix_spawnattr_init(&m_Attributes) == 0;
        if (!m_bReady)
            return;
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigdefault(&m_Attributes, &all);
        ::posix_spawnattr_setsigmask(&m_Attributes, &none);
        ::posix_spawnattr_setpgroup(&m_Attributes, 0);
        ::posix_spawnattr_setflags(
            &m_Attributes,
            static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags));
    }
    ~CSpawnAttributes()
    {
        if (m_bReady)
            ::posix_spawnattr_destroy(&m_Attributes);
    }
    CSpawnAttributes(const CSpawnAttributes&) = delete;
    CSpawnAttributes& operator=(const CSpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return m_bReady ? &m_Attributes : nullptr; }

private:
    posix_spawnattr_t m_Attributes{};
    bool m_bReady = false;
};

class CFileActions
{
public:
    CFileActions() { m_bReady = ::posix_spawn_file_actions_init(&m_Actions) == 0; }
    ~CFileActions()
    {
        if (m_bReady)
            ::posix_spawn_file_actions_destroy(&m_Actions);
    }
    CFileActions(const CFileActions&) = delete;
    CFileActions& operator=(const CFileActions&) = delete;

    posix_spawn_file_actions_t* Get() { return m_bReady ? &m_Actions : nullptr; }

private:
    posix_spawn_file_actions_t m_Actions{};
    bool m_bReady = false;
};

std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments)
{
    std::vector<char*> vector;
    vector.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);
    return vector;
}

bool WaitForChild(pid_t pid, int& status)
{
    for (;;)
    {
        if (::waitpid(pid, &status, 0) == pid)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}
} // namespace

bool StartDetached(const std::vector<std::string>& arguments)
{
    if (arguments.empty() || arguments.front().empty())
        return false;
    std::vector<char*> argv = ArgumentVector(arguments);
    // A session of its own: a Ctrl+C meant for us, or our terminal closing, leaves the
    // browser alone.
    CSpawnAttributes attributes(POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, attributes.Get(), argv.data(), environ) != 0)
        return false;
    const bool waiting = StartDetachedThread(
        [pid]
        {
            int status = 0;
            WaitForChild(pid, status);
        });
    if (!waiting)
    {
        // No thread for the wait: collect it now if it is already done; otherwise it stays a
        // zombie until we exit, which is better than blocking the window's thread.
        int status = 0;
        ::waitpid(pid, &status, WNOHANG);
    }
    return true;
}

std::optional<std::string> RunAndRead(const std::vector<std::string>& arguments,
                                      std::size_t maxBytes, std::chrono::milliseconds timeout)
{
    if (arguments.empty() || arguments.front().empty())
        return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    std::array<int, 2> pipe{-1, -1};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
        return std::nullopt;

    std::vector<char*> argv = ArgumentVector(arguments);
    CFileActions actions;
    if (!actions.Get() ||
        ::posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
            0 ||
        ::posix_spawn_file_actions_adddup2(actions.Get(), pipe[1], STDOUT_FILENO) != 0 ||
        ::posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, "/dev/null", O_WRONLY,
                                           0) != 0)
    {
        CloseDescriptor(pipe[0]);
        CloseDescriptor(pipe[1]);
        return std::nullopt;
    }
    // A group of its own, so that an overrun kills whatever the program started as well.
    CSpawnAttributes attributes(POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, argv[0], actions.Get(), attributes.Get(), argv.data(), environ);
    CloseDescriptor(pipe[1]);
    if (spawned != 0)
    {
        CloseDescriptor(pipe[0]);
        return std::nullopt;
    }

    std::string output;
    bool overran = false;
    std::array<char, 1024> chunk{};
    for (;;)
    {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
        {
            overran = true;
            break;
        }
        pollfd watched{pipe[0], POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
        {
            overran = true;
            break;
        }
        const ssize_t got = ::read(pipe[0], chunk.data(), chunk.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        // Read on past the room, so a talkative program is not left blocked on a full pipe.
        const std::size_t room = maxBytes - output.size();
        output.append(chunk.data(), std::min(room, static_cast<std::size_t>(got)));
    }
    CloseDescriptor(pipe[0]);

    int status = 0;
    while (!overran)
    {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::optional(output)
                                                                 : std::nullopt;
        if (done < 0 && errno != EINTR)
            return std::nullopt; // someone else collected it: its status is unknown
        if (Clock::now() >= deadline)
            overran = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pid, SIGKILL);
    WaitForChild(pid, status);
    return std::nullopt;
}
} // namespace platform::process
