#include "actions/BrowserLauncher.h"
#include "actions/OpenInBrowser.h"
#include "platform/RegisteredBrowser.h"

#include "../unit/actions/ActionsTestKit.h"
#include "support/WindowsTestKit.h"

#include <string>
#include <vector>

// The double-click's two ways on Windows, with the real shell-open and registry layers: only the
// program they start is a stand-in, registered for http addresses in this program's own
// classes root.

namespace
{
class DesktopBrowserWindows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Classes.Active()); }

    const std::vector<Device_Description> m_List{kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5)};
    winkit::CClassesRootOverride m_Classes;
    winkit::CRecordFile m_Record;
};

bool IsFile(const std::string& path)
{
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
} // namespace

TEST_F(DesktopBrowserWindows, BoxNotTickedHandsTheAddressToTheShellMaximised)
{
    ASSERT_TRUE(m_Classes.SetHttpCommand("\"" + winkit::RecorderPath() + "\" \"%1\""));
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 0, 0), OPEN_HANDED_ON);
    const auto record = m_Record.WaitForRecord();
    ASSERT_TRUE(record) << "the shell started nothing";
    EXPECT_EQ(record->args, std::vector<std::string>{"http://192.168.1.10"});
    EXPECT_EQ(record->show, SW_SHOWMAXIMIZED);
}

TEST_F(DesktopBrowserWindows, BoxTickedStartsTheRegisteredProgramWithTheAddressAlone)
{
    // Quotes after the program's own: the path ends at the quote that closes the first one.
    ASSERT_TRUE(m_Classes.SetHttpCommand("\"" + winkit::RecorderPath() + "\" -new \"%1\""));
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 0, 1), OPEN_HANDED_ON);
    const auto record = m_Record.WaitForRecord();
    ASSERT_TRUE(record) << "the registered program was not started";
    EXPECT_EQ(record->Tail(), "http://192.168.1.10") << record->line;
    EXPECT_EQ(record->show, SW_SHOWNORMAL);
}

TEST_F(DesktopBrowserWindows, NoRegisteredCommandStartsNothingAndStillCountsAsHandedOn)
{
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 0, 1), OPEN_HANDED_ON);
    EXPECT_FALSE(m_Record.WaitForRecord(std::chrono::milliseconds(500)));
}

TEST(RegisteredBrowserOfTheSystem, PathRuleFindsTheProgramOfTheSystemsOwnCommand)
{
    // Wine registers "C:\windows\system32\winebrowser.exe" "%1": with a quoted parameter after
    // the program, only the text up to the quote that closes the first one is a path.
    const std::string command = platform::ReadRegisteredHttpCommand();
    ASSERT_FALSE(command.empty());
    CBrowserLauncher launcher;
    const std::string path = launcher.GetBrowserPath();
    EXPECT_EQ(path, CutBrowserPath(command));
    EXPECT_TRUE(IsFile(path)) << "no program at '" << path << "', cut from " << command;
    EXPECT_EQ(command.rfind("\"" + path + "\"", 0), 0u) << command;
}
