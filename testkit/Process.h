#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ProcessOptions
{
    std::string stdoutPath;               // empty: /dev/null
    std::string stderrPath;               // empty: /dev/null
    std::string stdinPath;                // empty: /dev/null
    std::vector<std::string> environment; // NAME=VALUE, added to (or replacing) ours
};

// One child program for an end-to-end test. Its output goes to files rather than pipes, so a
// chatty child can never block on a full pipe while the test waits for it. The child is killed
// when the thread that started it ends, and at the latest when this object goes.
class CProcess
{
public:
    CProcess() = default;
    ~CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;

    // argv[0] is a path, or a name looked up in PATH. False, with Error() telling why, when
    // the program could not be started.
    bool Start(const std::vector<std::string>& argv, const ProcessOptions& options = {});
    const std::string& Error() const { return m_strError; }

    int Pid() const { return m_nPid; }
    bool IsRunning();
    bool Signal(int signal);

    // The exit status once the child has ended within `timeout`: its exit code, or minus the
    // number of the signal that ended it (-15 for SIGTERM). Empty while it still runs.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    std::optional<int> ExitStatus() const { return m_nExitStatus; }

    // SIGTERM, then the wait; SIGKILL when the child outlives it. The status of the first
    // ending, empty when it had to be killed.
    std::optional<int> Stop(std::chrono::milliseconds timeout);

private:
    // Starts the child of an object that has none yet; each system has its own.
    bool StartChild(const std::vector<std::string>& argv, const ProcessOptions& options);
    bool Reap(bool block);

    int m_nPid = -1;
    std::optional<int> m_nExitStatus;
    std::string m_strError;
};

// Our environment with `extra` (NAME=VALUE entries) added, each replacing a variable of the
// same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra);

// The whole content of a file, or "" when it cannot be read.
std::string ReadTextFile(const std::string& path);
