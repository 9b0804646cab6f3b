#include "e2e/support/Simulator.h"

#include <gtest/gtest.h>

#include <string>

// What the Windows command line writes where no console is: its status texts line by line,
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
    ProcessOptions options;
    options.stdoutPath = files.File("out.txt");
    options.stderrPath = files.File("err.txt");
    CProcess cli;
    ASSERT_TRUE(cli.Start({PARVEX_CLI_PATH, "search", "--cycles", "1", "--mode", "custom",
                           "--custom", "127.0.0.1", "--port", std::to_string(m_Sim.Port())},
                          options))
        << cli.Error();
    ASSERT_EQ(cli.Wait(std::chrono::seconds(30)), 0);

    const std::string status = ReadTextFile(options.stderrPath);
    EXPECT_NE(status.find("Searching Custom Broadcast for Devices..."), std::string::npos)
        << status;
    EXPECT_EQ(status.find('\033'), std::string::npos) << status;
    EXPECT_EQ(status.find("[2 found]"), std::string::npos) << status;

    const std::string table = ReadTextFile(options.stdoutPath);
    EXPECT_NE(table.find('\n'), std::string::npos) << table;
    EXPECT_EQ(table.find('\r'), std::string::npos) << "text mode would end lines with \\r\\n";
}
