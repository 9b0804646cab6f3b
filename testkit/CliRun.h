#pragma once

#include "testkit/Process.h"
#include "testkit/TempDir.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Runs the built parvex-cli. Header-only: each test program that uses it names the program's
// path in PARVEX_CLI_PATH.

struct CliRun
{
    std::optional<int> exitCode; // empty when it could not start or did not end in time
    std::string out;
    std::string err; // its standard error, or why it could not start
};

// Runs parvex-cli with `arguments`, and `--port port` unless the port is 0, and waits for it
// to end; its output goes through files in `directory`. A `launcher` (a command that runs the
// rest of its arguments, such as a network namespace's) goes before the program.
inline CliRun RunCli(const CTempDir& directory, std::vector<std::string> arguments,
                     std::uint16_t port,
                     std::chrono::milliseconds timeout = std::chrono::seconds(60),
                     const std::vector<std::string>& launcher = {})
{
    std::vector<std::string> argv = launcher;
    argv.push_back(PARVEX_CLI_PATH);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (port != 0)
    {
        argv.push_back("--port");
        argv.push_back(std::to_string(port));
    }
    ProcessOptions options;
    options.stdoutPath = directory.File("cli-out.txt");
    options.stderrPath = directory.File("cli-err.txt");
    CProcess cli;
    CliRun run;
    if (!cli.Start(argv, options))
    {
        run.err = cli.Error();
        return run;
    }
    run.exitCode = cli.Wait(timeout);
    run.out = ReadTextFile(options.stdoutPath);
    run.err = ReadTextFile(options.stderrPath);
    return run;
}
