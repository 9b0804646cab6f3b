// The helpers that the end-to-end tests stand on: if they lie, every test above them does.
#include "testkit/Process.h"
#include "support/IsolatedNetworkTest.h"
#include "support/NamedRows.h"
#include "testkit/JsonLinesLog.h"
#include "testkit/TempDir.h"

#include <csignal>
#include <filesystem>

using namespace std::chrono_literals;

namespace
{
// An upper bound for children that should end promptly; Wait returns as soon as they do, so
// passing tests do not spend it.
constexpr auto ENDS_WITHIN = 5000ms;
} // namespace

// Every test gets a fixture of its own, and with it a fresh directory.
class ProcessHelperTest : public IsolatedNetworkTest
{
protected:
    CTempDir m_Directory;
};

// `status` is the exit code, or the negated signal number for a child ended by a signal: SIGKILL
// is 9, so -9.
struct StatusRow
{
    const char* name;
    std::string script;
    int status;
};

class ProcessStatusTest : public ProcessHelperTest, public ::testing::WithParamInterface<StatusRow>
{
};

TEST_P(ProcessStatusTest, WaitReportsHowTheChildEnded)
{
    CProcess child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", GetParam().script})) << child.Error();
    EXPECT_EQ(child.Wait(ENDS_WITHIN), GetParam().status);
    // The status stays available after Wait has collected it.
    EXPECT_EQ(child.ExitStatus(), GetParam().status);
    EXPECT_FALSE(child.IsRunning());
}

// In the scripts `$$` is the shell's own process id, so the shell kills itself.
INSTANTIATE_TEST_SUITE_P(Endings, ProcessStatusTest,
                         ::testing::Values(StatusRow{"ExitZero", "exit 0", 0},
                                           StatusRow{"ExitThree", "exit 3", 3},
                                           StatusRow{"KilledBySigterm", "kill -TERM $$", -SIGTERM},
                                           StatusRow{"KilledBySigkill", "kill -KILL $$", -SIGKILL}),
                         RowName{});

TEST_F(ProcessHelperTest, OutputErrorsAndEnvironmentReachTheChild)
{
    ProcessOptions options;
    options.stdoutPath = m_Directory.File("out.txt");
    options.stderrPath = m_Directory.File("err.txt");
    options.stdinPath = m_Directory.Write("in.txt", "from stdin\n");
    options.environment = {"PARVEX_PROBE=probe value", "HOME=/elsewhere"};
    CProcess child;
    // The echo comes before cat, which fixes the order of the two lines in the output file; only
    // "oops" goes to standard error.
    ASSERT_TRUE(
        child.Start({"sh", "-c", "echo \"$PARVEX_PROBE $HOME\"; cat; echo oops >&2"}, options))
        << child.Error();
    // The files are read after the child has ended, when all its output is written.
    ASSERT_EQ(child.Wait(ENDS_WITHIN), 0);
    EXPECT_EQ(ReadTextFile(options.stdoutPath), "probe value /elsewhere\nfrom stdin\n");
    EXPECT_EQ(ReadTextFile(options.stderrPath), "oops\n");
}

// A failure to execute has to come back from Start itself, not later as an exit status.
TEST_F(ProcessHelperTest, MissingProgramIsReportedByStart)
{
    CProcess child;
    EXPECT_FALSE(child.Start({m_Directory.File("no-such-program")}));
    EXPECT_NE(child.Error().find("No such file"), std::string::npos) << child.Error();
    EXPECT_FALSE(child.IsRunning());
}

TEST_F(ProcessHelperTest, WaitGivesUpOnTimeAndStopEndsTheChild)
{
    CProcess child;
    ASSERT_TRUE(child.Start({"sleep", "30"})) << child.Error();
    const auto start = std::chrono::steady_clock::now();
    // No value means still running, which keeps a timeout distinct from exit code 0.
    EXPECT_EQ(child.Wait(100ms), std::nullopt);
    EXPECT_TRUE(child.IsRunning());
    EXPECT_EQ(child.Stop(ENDS_WITHIN), -SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "not after the 30 s sleep";
}

TEST_F(ProcessHelperTest, ChildThatIgnoresSigtermIsKilledByStop)
{
    CProcess child;
    // The ready file, passed as `$0`, is written only after the trap is set. An ignored signal
    // stays ignored across exec, and exec keeps the process id, so the sleep that Stop meets
    // ignores SIGTERM too.
    ASSERT_TRUE(child.Start({"sh", "-c", "trap '' TERM; echo ready > \"$0\"; exec sleep 30",
                             m_Directory.File("ready")}));
    // Without this wait, SIGTERM could arrive before the trap and end the shell in the ordinary
    // way.
    const auto deadline = std::chrono::steady_clock::now() + ENDS_WITHIN;
    while (!std::filesystem::exists(m_Directory.File("ready")) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // No value here says that the child outlasted the 300 ms; how it ended is then read from
    // ExitStatus.
    EXPECT_EQ(child.Stop(300ms), std::nullopt);
    EXPECT_EQ(child.ExitStatus(), -SIGKILL);
}

TEST_F(ProcessHelperTest, DestructionEndsAChildStillRunning)
{
    int pid = -1;
    {
        CProcess child;
        ASSERT_TRUE(child.Start({"sleep", "30"}));
        pid = child.Pid();
        ASSERT_EQ(::kill(pid, 0), 0);
    }
    // Signal 0 delivers nothing and only asks whether the process exists. A dead child that was
    // not reaped would still exist, so -1 shows that the destructor also waited for it.
    EXPECT_EQ(::kill(pid, 0), -1) << "the child is gone and reaped";
}

TEST_F(ProcessHelperTest, LogReaderTakesWholeLinesOnly)
{
    // Two finished lines, one of them not JSON, and a third without its newline, as a reader may
    // find it while the writer is busy.
    const std::string path = m_Directory.Write("log.jsonl", "{\"a\":1}\nnot json\n{\"b\":");
    const CJsonLinesLog log(path);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["a"], 1);
    // A bad line keeps its place as a discarded value, so line counts stay right.
    EXPECT_TRUE(lines[1].is_discarded());
    EXPECT_EQ(log.WaitForLines(3, 50ms).size(), 2u) << "the unfinished line is left alone";
    EXPECT_FALSE(log.WaitFor([](const auto& line) { return line.contains("b"); }, 50ms));

    m_Directory.Write("log.jsonl", "{\"a\":1}\nnot json\n{\"b\":2}\n");
    // The same log object must find the new line, so it has to look at the file again and not at
    // what it read before.
    const auto found = log.WaitFor([](const auto& line) { return line.contains("b"); }, 50ms);
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)["b"], 2);
}

TEST_F(ProcessHelperTest, TempDirIsRemovedWithItsFiles)
{
    std::string path;
    {
        const CTempDir directory;
        path = directory.Path();
        ASSERT_FALSE(path.empty());
        // With a file inside, removal has to take the contents as well as the directory.
        ASSERT_FALSE(directory.Write("file.txt", "x").empty());
    }
    // With this variable set the files may be kept for inspection, so their removal is not
    // checked.
    if (std::getenv("PARVEX_KEEP_TEST_FILES") == nullptr)
    {
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}
