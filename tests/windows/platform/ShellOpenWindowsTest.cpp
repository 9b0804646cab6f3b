#include "platform/ShellOpen.h"

#include "support/NamedRows.h"
#include "support/WindowsTestKit.h"

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// The shell's open operation through ShellExecuteA. What it starts is the recorder, registered
// as the http handler in this program's own classes root where a row needs one.

namespace
{
using ::PrintTo;

// How the program was started: its show command, its command line after its name, and that
// command line as its C runtime split it.
struct Started
{
    int show;
    std::string tail;
    std::vector<std::string> args;
};

struct ShellRow
{
    const char* name;
    platform::ShellRequest request; // "{recorder}" in the file stands for the recorder's path
    const char* httpCommand;        // registered for http addresses; nullptr: none
    bool result;
    std::optional<Started> started; // nothing: no program may start
};

std::string Expand(std::string text)
{
    for (std::size_t at; (at = text.find("{recorder}")) != std::string::npos;)
        text.replace(at, 10, winkit::RecorderPath());
    return text;
}

const ShellRow SHELL_ROWS[] = {
    {"OpenVerbHandsTheAddressToTheRegisteredHandlerMaximised",
     {"open", "http://192.168.1.10", "", SW_SHOWMAXIMIZED},
     "\"{recorder}\" \"%1\"",
     true,
     Started{SW_SHOWMAXIMIZED, "\"http://192.168.1.10\"", {"http://192.168.1.10"}}},
    {"NoVerbStartsTheProgramWithTheAddressInANormalWindow",
     {"", "{recorder}", "http://192.168.1.10", SW_SHOWNORMAL},
     nullptr,
     true,
     Started{SW_SHOWNORMAL, "http://192.168.1.10", {"http://192.168.1.10"}}},
    // Unlike on Linux, the parameter text is the program's command line, which it splits itself.
    {"ParameterTextBecomesTheCommandLineAsItIs",
     {"", "{recorder}", "http://192.168.1.10 -new \"a b\"", SW_SHOWNORMAL},
     nullptr,
     true,
     Started{SW_SHOWNORMAL,
             "http://192.168.1.10 -new \"a b\"",
             {"http://192.168.1.10", "-new", "a b"}}},
    {"ProgramWithoutParametersGetsNoArgument",
     {"", "{recorder}", "", SW_SHOWNORMAL},
     nullptr,
     true,
     Started{SW_SHOWNORMAL, "", {}}},
    {"EmptyFileIsRefused",
     {"", "", "http://192.168.1.10", SW_SHOWNORMAL},
     "\"{recorder}\" \"%1\"",
     false,
     std::nullopt},
    {"MissingProgramIsReported",
     {"", "C:\\parvex-no-such-folder\\browser.exe", "http://192.168.1.10", SW_SHOWNORMAL},
     nullptr,
     false,
     std::nullopt},
};

class ShellOpenWindows : public ::testing::TestWithParam<ShellRow>
{
};
} // namespace

TEST_P(ShellOpenWindows, StartsTheRightProgramAsAsked)
{
    const ShellRow& row = GetParam();
    winkit::CClassesRootOverride classes;
    ASSERT_TRUE(classes.Active());
    if (row.httpCommand)
    {
        ASSERT_TRUE(classes.SetHttpCommand(Expand(row.httpCommand)));
    }
    const winkit::CRecordFile record;
    platform::ShellRequest request = row.request;
    request.file = Expand(request.file);

    EXPECT_EQ(platform::ShellOpen(request), row.result);

    const auto started = record.WaitForRecord(row.started ? 10s : 500ms);
    ASSERT_EQ(started.has_value(), row.started.has_value());
    if (!started)
        return;
    EXPECT_EQ(started->show, row.started->show);
    EXPECT_EQ(started->Tail(), row.started->tail) << started->line;
    EXPECT_EQ(started->args, row.started->args) << started->line;
}

INSTANTIATE_TEST_SUITE_P(Requests, ShellOpenWindows, ::testing::ValuesIn(SHELL_ROWS), RowName{});
