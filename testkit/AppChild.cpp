/*
 * Serves both sides of a test that runs the program as a child process. The child side picks the
 * offscreen platform, waits for the main window and reports lines on standard output. The parent
 * side, RunChild(), spawns the program with that output on a pipe, then loops over reading,
 * checking for the end and asking whether to give up.
 */
#include "testkit/AppChild.h"

#include "testkit/Process.h"
#include "ui/qt/ParvexDlg.h"

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

std::int64_t MonotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before the multiplication so that it is done in 64 bits: 2 s and 5 ns give
    // 2000000005.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void UseOffscreenUnlessAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

std::string SelfPath()
{
    char path[4096];
    // readlink writes no terminating zero, so the string is built from the returned length; a
    // failure gives -1 and thus an empty path.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

void WhenMainWindowIsUp(std::function<void(CParvexDlg&)> then)
{
    auto* watch = new QTimer(qApp); // owned by the application
    QObject::connect(watch, &QTimer::timeout,
                     [watch, then = std::move(then)]
                     {
                         for (QWidget* widget : QApplication::topLevelWidgets())
                             if (auto* dlg = qobject_cast<CParvexDlg*>(widget);
                                 dlg && dlg->isVisible())
                             {
                                 // Stopped before the call, so `then` runs once even if it enters
                                 // an event loop of its own.
                                 watch->stop();
                                 then(*dlg);
                                 return;
                             }
                     });
    watch->start(10);
}

std::vector<std::string> SanitizerReportsToStderr()
{
    std::vector<std::string> environment;
    for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    {
        const char* value = std::getenv(name);
        // Our log_path goes last because a later option overrides an earlier one. An unset
        // variable becomes, for example, "ASAN_OPTIONS=:log_path=stderr".
        environment.push_back(std::string(name) + "=" + (value ? value : "") + ":log_path=stderr");
    }
    return environment;
}

void TellParent(const std::string& line)
{
    const std::string text = line + "\n";
    // Text and newline go in one write, past stdio's buffers, so nothing is left to flush if the
    // process ends abruptly afterwards.
    [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.data(), text.size());
}

namespace
{
// The pointers lead into the strings of `texts`, which must outlive their use and stay unchanged.
// The null at the end is the terminator that posix_spawn expects of both argv and envp.
std::vector<char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}
} // namespace

ChildEnd RunChild(const std::vector<std::string>& argv, const ChildOptions& options,
                  const std::function<bool(const std::string& said)>& giveUp)
{
    ChildEnd end;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the new program; the adddup2 below gives it the
    // write end as its standard output, a copy without that flag.
    if (::pipe2(out, O_CLOEXEC) != 0)
    {
        end.error = std::string("no pipe: ") + std::strerror(errno);
        return end;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (!options.stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args = Pointers(argv);
    const std::vector<std::string> environment = MergedEnvironment(options.environment);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0)
    {
        ::close(out[0]);
        // posix_spawn returns its error number, so that value is used here and not errno.
        end.error = std::string("cannot start: ") + std::strerror(spawned);
        return end;
    }
    end.started = true;

    for (;;)
    {
        // The 1 ms poll is the resolution of the moment of the end.
        pollfd watched{out[0], POLLIN, 0};
        if (::poll(&watched, 1, 1) > 0)
        {
            char buffer[256];
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got > 0)
                end.said.append(buffer, static_cast<std::size_t>(got));
        }
        // WNOHANG makes this return 0 while the child still runs, so the loop goes on to ask
        // `giveUp`.
        if (::waitpid(pid, &end.status, WNOHANG) == pid)
        {
            end.endedNs = MonotonicNs();
            break;
        }
        if (giveUp(end.said))
        {
            ::kill(pid, SIGABRT); // a core or a sanitizer's stack, if either is to be had
            ::usleep(500'000);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &end.status, 0);
            // endedNs stays 0 on this path, since the child did not choose its own end.
            end.killed = true;
            break;
        }
    }
    ::close(out[0]);
    return end;
}
