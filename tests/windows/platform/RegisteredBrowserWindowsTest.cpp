#include "platform/RegisteredBrowser.h"

#include "support/NamedRows.h"
#include "support/WindowsTestKit.h"

#include <string>

// The default value of HKEY_CLASSES_ROOT\http\shell\open\command, read as text, in this
// program's own classes root so that any value can be put there.

namespace
{
using ::PrintTo;

constexpr const char* COMMAND_KEY = "http\\shell\\open\\command";

struct ValueRow
{
    const char* name;
    const char* key; // created under the classes root; nullptr: none
    bool hasValue;   // whether the key's default value is set
    DWORD type;
    std::string bytes;    // the value's bytes as stored
    std::string expected; // what the layer reads
};

using namespace std::string_literals;

const ValueRow VALUE_ROWS[] = {
    {"QuotedProgramWithOptions", COMMAND_KEY, true, REG_SZ,
     "\"C:\\Apps\\Web Tools\\browser.exe\" -new\0"s, "\"C:\\Apps\\Web Tools\\browser.exe\" -new"},
    {"UnquotedProgramWithBlanks", COMMAND_KEY, true, REG_SZ,
     "C:\\Program Files\\Viewer Two\\viewer2.exe %1\0"s,
     "C:\\Program Files\\Viewer Two\\viewer2.exe %1"},
    {"ExpandableValueIsNotExpanded", COMMAND_KEY, true, REG_EXPAND_SZ,
     "\"%ProgramFiles%\\Web\\web.exe\" \"%1\"\0"s, "\"%ProgramFiles%\\Web\\web.exe\" \"%1\""},
    {"TypeIsNotLookedAt", COMMAND_KEY, true, REG_BINARY, "\"C:\\web.exe\" %1"s,
     "\"C:\\web.exe\" %1"},
    {"ValueWithoutZeroByteEndsWithItsSize", COMMAND_KEY, true, REG_SZ, "C:\\web.exe"s,
     "C:\\web.exe"},
    {"TextEndsAtTheFirstZeroByte", COMMAND_KEY, true, REG_SZ, "C:\\web.exe\0-new\0"s,
     "C:\\web.exe"},
    {"LongCommandIsReadWhole", COMMAND_KEY, true, REG_SZ,
     "\"C:\\" + std::string(3000, 'w') + ".exe\" %1" + "\0"s,
     "\"C:\\" + std::string(3000, 'w') + ".exe\" %1"},
    {"EmptyValue", COMMAND_KEY, true, REG_SZ, "\0"s, ""},
    {"ValueOfNoBytes", COMMAND_KEY, true, REG_SZ, ""s, ""},
    {"KeyWithoutDefaultValue", COMMAND_KEY, false, REG_SZ, ""s, ""},
    {"OnlyTheOpenVerbOfHttpCounts", "http\\shell\\print\\command", true, REG_SZ,
     "\"C:\\print.exe\"\0"s, ""},
    {"NoHttpRegistration", nullptr, false, REG_SZ, ""s, ""},
};

class RegisteredBrowserWindows : public ::testing::TestWithParam<ValueRow>
{
};
} // namespace

TEST_P(RegisteredBrowserWindows, ReadsTheDefaultValueAsText)
{
    const ValueRow& row = GetParam();
    winkit::CClassesRootOverride classes;
    ASSERT_TRUE(classes.Active());
    if (row.key)
    {
        ASSERT_TRUE(row.hasValue ? classes.SetValue(row.key, nullptr, row.type, row.bytes)
                                 : classes.CreateKey(row.key));
        // A named value beside the default one must not be read instead of it.
        ASSERT_TRUE(classes.SetValue(row.key, "DelegateExecute", REG_SZ, "{00000000}\0"s));
    }

    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, RegisteredBrowserWindows, ::testing::ValuesIn(VALUE_ROWS),
                         RowName{});

TEST(RegisteredBrowserWindowsSystem, ReadsTheSystemsOwnRegistration)
{
    // Wine, like Windows, registers a program for http addresses; the layer finds it.
    const std::string command = platform::ReadRegisteredHttpCommand();
    EXPECT_NE(command, "");
    EXPECT_EQ(command.find('\0'), std::string::npos);
}
