#include "platform/ShellOpenProcess.h"

#include "support/NamedRows.h"
#include "support/ProcessTestKit.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;
using platform::process::RunAndRead;

namespace
{
using ::PrintTo;

using Clock = std::chrono::steady_clock;

class RunAndReadTest : public ::testing::Test
{
protected:
    std::string Script(const std::string& name, const std::string& body)
    {
        const std::string path = m_Root.File(name);
        kit::WriteFile(path, "#!/bin/sh\n" + body + "\n", true);
        return path;
    }

    CTempDir m_Root;
};

struct OutputRow
{
    const char* name;
    const char* body;
    std::size_t limit;
    std::optional<std::string> output;
};

const OutputRow OUTPUT_ROWS[] = {
    {"OutputOfASuccessfulRun", "printf 'firefox-esr.desktop\\n'", 4096, "firefox-esr.desktop\n"},
    {"NoOutputIsAnEmptyText", "exit 0", 4096, ""},
    {"FailedRunGivesNothingWhateverItPrinted", "printf 'web.desktop\\n'; exit 1", 4096,
     std::nullopt},
    {"KilledRunGivesNothing", "printf 'web.desktop\\n'; kill -9 $$", 4096, std::nullopt},
    {"OutputPastTheLimitIsCut",
     "i=0; while [ $i -lt 2000 ]; do printf 'abcdefghij'; i=$((i+1)); done", 25,
     "abcdefghijabcdefghijabcde"},
    {"InputIsEmptyNotTheCallers", "read line; printf '[%s]' \"$line\"; /bin/readlink /proc/$$/fd/0",
     4096, "[]/dev/null\n"},
    {"ErrorsAreNotMixedIntoTheOutput", "printf 'out'; printf 'err' >&2", 4096, "out"},
};

class RunAndReadOutput : public RunAndReadTest, public ::testing::WithParamInterface<OutputRow>
{
};
} // namespace

TEST_P(RunAndReadOutput, GivesTheOutputOfAProgramThatSucceeded)
{
    const OutputRow& row = GetParam();
    const std::string program = Script("program", row.body);
    const auto start = Clock::now();
    EXPECT_EQ(RunAndRead({program}, row.limit, 5s), row.output);
    EXPECT_LT(Clock::now() - start, 4s) << "it waited for the time limit";
}

INSTANTIATE_TEST_SUITE_P(Programs, RunAndReadOutput, ::testing::ValuesIn(OUTPUT_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunAndReadTest, ArgumentsArriveOneByOneWithoutAShell)
{
    const std::string program = Script("echo-args", "for a; do printf '<%s>' \"$a\"; done");
    EXPECT_EQ(RunAndRead({program, "get", "default web browser", "$(id)"}, 4096, 5s),
              std::optional<std::string>("<get><default web browser><$(id)>"));
}

TEST_F(RunAndReadTest, ProgramFoundOnPath)
{
    Script("bin/lookup", "printf found");
    kit::CEnvironment environment;
    environment.Set("PATH", m_Root.File("bin"));
    EXPECT_EQ(RunAndRead({"lookup"}, 4096, 5s), std::optional<std::string>("found"));
}

TEST_F(RunAndReadTest, MissingProgramGivesNothing)
{
    EXPECT_EQ(RunAndRead({m_Root.File("no-such-program")}, 4096, 5s), std::nullopt);
    EXPECT_EQ(RunAndRead({""}, 4096, 5s), std::nullopt);
    EXPECT_EQ(RunAndRead({}, 4096, 5s), std::nullopt);
}

TEST_F(RunAndReadTest, OverrunIsKilledWithWhatItStartedAndCollected)
{
    // The program starts a helper of its own and then hangs; both must go.
    const std::string program =
        Script("hang", "/bin/sleep 60 & echo $! > '" + (m_Root.File("helper.pid")) +
                           "'; printf 'partial'; /bin/sleep 60");
    const auto start = Clock::now();
    EXPECT_EQ(RunAndRead({program}, 4096, 300ms), std::nullopt);
    EXPECT_LT(Clock::now() - start, 3s) << "the time limit was not kept";

    const auto helper = kit::ReadWhole(m_Root.File("helper.pid"));
    ASSERT_TRUE(helper);
    const int helperPid = std::stoi(*helper);
    // Killed: gone, or a zombie waiting for whoever inherited it.
    EXPECT_TRUE(kit::Eventually(
        [&]
        {
            const char state = kit::ProcessState(helperPid);
            return state == 0 || state == 'Z';
        }))
        << "helper " << helperPid << " still runs";
    EXPECT_TRUE(kit::ZombieChildren().empty());
}

TEST_F(RunAndReadTest, ProgramThatClosesItsOutputButLingersIsStillTimeBound)
{
    const std::string program = Script("linger", "printf 'name'; exec >&-; /bin/sleep 60");
    const auto start = Clock::now();
    EXPECT_EQ(RunAndRead({program}, 4096, 300ms), std::nullopt);
    EXPECT_LT(Clock::now() - start, 3s);
    EXPECT_TRUE(kit::ZombieChildren().empty());
}
