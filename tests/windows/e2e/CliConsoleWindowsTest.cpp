#include "support/SimulatorTest.h"
#include "testkit/CliRun.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

// What the Windows command line writes where no console is: its progress line by line,
// without the escape that redraws a console's line, and its output bytes as they are, with the
// "\n" line ends of every other system.

namespace
{
class CliConsoleWindows : public SimulatorTest
{
};
} // namespace

TEST_F(CliConsoleWindows, WithoutAConsoleStatusGoesLineByLineAndOutputKeepsItsBytes)
{
    ASSERT_TRUE(StartSimulator({"--count", "2"}));
    const CTempDir files;
    const CliRun run =
        RunCli(files, {"search", "--cycles", "1", "--mode", "custom", "--custom", "127.0.0.1"},
               m_Sim.Port(), std::chrono::seconds(30));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const std::string& status = run.err;
    using ::testing::HasSubstr;
    EXPECT_THAT(status,
                HasSubstr("parvex-cli: cycle 1 of 1: searched 127.0.0.1; 2 devices found so far"));
    EXPECT_THAT(status, HasSubstr("parvex-cli: search ended after 1 cycle: 2 devices found; exit "
                                  "status 0 (devices found)"));
    EXPECT_EQ(status.find('\033'), std::string::npos) << status;

    const std::string& table = run.out;
    EXPECT_NE(table.find('\n'), std::string::npos) << table;
    EXPECT_EQ(table.find('\r'), std::string::npos) << "text mode would end lines with \\r\\n";
}
