#pragma once

#include "testkit/JsonLinesLog.h"
#include "testkit/Process.h"
#include "testkit/TempDir.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The device simulator run as a process on a port of its own. It is started with `--port 0`
// (unless the arguments name a port), its log and ready file in a directory of its own, and
// the port it was given is read back from the ready file.
class CSimulator
{
public:
    static constexpr std::chrono::milliseconds READY_TIMEOUT{5000};
    static constexpr std::chrono::milliseconds STOP_TIMEOUT{5000};

    CSimulator() = default;
    ~CSimulator();
    CSimulator(const CSimulator&) = delete;
    CSimulator& operator=(const CSimulator&) = delete;

    // The built parvex-sim, from the build system.
    static std::string ProgramPath();

    // Starts parvex-sim with `arguments` (such as {"--count", "3"}) and waits for its ready
    // file. False, with Error() telling why, when it ended or was not ready in time.
    bool Start(const std::vector<std::string>& arguments,
               std::chrono::milliseconds readyTimeout = READY_TIMEOUT);
    const std::string& Error() const { return m_strError; }

    std::uint16_t Port() const { return m_nPort; }
    const CJsonLinesLog& Log() const { return m_Log; }
    CProcess& Process() { return m_Process; }
    const CTempDir& Directory() const { return m_Directory; }
    // What the ready file said: {"port":..., "bind":..., "devices":..., "pid":...}.
    const nlohmann::json& Ready() const { return m_Ready; }

    // SIGTERM and the wait for the exit status (see CProcess::Stop).
    std::optional<int> Stop(std::chrono::milliseconds timeout = STOP_TIMEOUT);

    // Asks it to read its --devices file again (SIGHUP, or its reload event on Windows) and
    // waits until it says it has. False, with Error() telling why, when it did not in time.
    bool ReloadDevices(std::chrono::milliseconds timeout = READY_TIMEOUT);

    // The command line, standard error and the log's last lines, for a failure message.
    std::string Diagnostics() const;

    // Standard error once it holds a flood's summary line, or as it is after `timeout`.
    std::string WaitForFloodSummary(std::chrono::milliseconds timeout) const;

private:
    CTempDir m_Directory;
    CProcess m_Process;
    CJsonLinesLog m_Log;
    nlohmann::json m_Ready;
    std::vector<std::string> m_CommandLine;
    std::string m_strError;
    std::uint16_t m_nPort = 0;
    int m_nReloads = 0;
};

// Sends the reload request to the simulator with this process id (as its ready file names it).
bool RequestSimulatorReload(long processId);

// The figure before `key` in the simulator's flood summary line, e.g. key "datagrams sent" in
// "... 19998 datagrams sent, 0 failed ...": -1 when there is none.
long long FloodFigure(const std::string& text, const std::string& key);
