#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CParvexDlg;

// The whole program run in a child process, the way the shutdown stress and the window bench
// close it at chosen moments and time its end from outside.

// Nanoseconds on the monotonic clock, which parent and child share.
std::int64_t MonotonicNs();

// Runs the window offscreen unless QT_QPA_PLATFORM asks for a platform; call before the
// application object is made.
void UseOffscreenUnlessAsked();

// The running program's own path, to start itself again as the child.
std::string SelfPath();

// For a pre-routine of the application object (qAddPreRoutine): `then` runs on the window's
// thread once the main window is shown.
void WhenMainWindowIsUp(std::function<void(CParvexDlg&)> then);

// Writes a whole line to standard output at once, unbuffered, for the parent to read.
void TellParent(const std::string& line);

// The caller's sanitizer options, each sending its reports to the child's standard error, where
// the caller looks for them whatever log_path it chose for its other programs.
std::vector<std::string> SanitizerReportsToStderr();

struct ChildOptions
{
    std::string stderrPath;               // empty: the parent's standard error
    std::vector<std::string> environment; // NAME=VALUE, added to (or replacing) ours
};

struct ChildEnd
{
    bool started = false;
    std::string error;        // why it could not be started
    std::string said;         // its whole standard output
    int status = 0;           // as waitpid gives it
    std::int64_t endedNs = 0; // the moment it was reaped (1 ms resolution)
    bool killed = false;      // given up on: SIGABRT, half a second, then SIGKILL
};

// Starts `argv` with its standard output on a pipe and reaps it the moment it ends. Between
// polls `giveUp` is asked, with what the child said so far, whether to stop waiting.
ChildEnd RunChild(const std::vector<std::string>& argv, const ChildOptions& options,
                  const std::function<bool(const std::string& said)>& giveUp);
