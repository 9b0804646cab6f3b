/*
 * Checks how a registered browser command is cut down to a program path, and when the launcher
 * reads, keeps and uses that path. One table of commands and expected paths drives three
 * parameterised tests: the cutting function alone, the launcher's path query, and the start
 * request made for a new window. The single tests after them cover the timing of the reads and
 * unusual registrations. A fake desktop supplies the command, counts the reads and records the
 * requests, so no browser starts.
 */
#include "actions/BrowserLauncher.h"

#include "ActionsTestKit.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using ::PrintTo;

struct PathRow
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string command;
    std::string path;
};

// Registered commands and the browser path each gives.
const PathRow PATH_ROWS[] = {
    {"QuotedPathWithOptions", "\"C:\\Apps\\Web Tools\\browser.exe\" -new",
     "C:\\Apps\\Web Tools\\browser.exe"},
    {"UnquotedPathCutAtTheBlankAfterTheLastBackslash",
     "C:\\Program Files\\Viewer Two\\viewer2.exe %1", "C:\\Program Files\\Viewer Two\\viewer2.exe"},
    {"SeveralQuotesGiveTheFirstQuotedText", "\"C:\\Apps\\Reader\\reader.exe\" -url \"%1\"",
     "C:\\Apps\\Reader\\reader.exe"},
    {"NoQuoteNoBlankAfterTheLastBackslash", "C:\\Apps\\Viewer\\viewer.exe",
     "C:\\Apps\\Viewer\\viewer.exe"},
    {"NoQuoteNoBackslash", "viewer.exe %1", "viewer.exe %1"},
    {"OnlyBackslashAtPositionZeroCountsAsNone", "\\viewer.exe %1", "\\viewer.exe %1"},
    {"BlankInAFolderNameDoesNotCut", "C:\\Apps\\Web Tools\\browser.exe -new",
     "C:\\Apps\\Web Tools\\browser.exe"},
    {"SingleQuoteLeavesTheCommandWhole", "\"C:\\Apps\\Viewer\\viewer.exe -new",
     "\"C:\\Apps\\Viewer\\viewer.exe -new"},
    {"QuotedTextNeedNotStartTheCommand", "start \"C:\\Web\\web.exe\" \"%1\"", "C:\\Web\\web.exe"},
    {"LinuxDesktopEntryForm", "\"/usr/bin/firefox-esr\" %u", "/usr/bin/firefox-esr"},
    {"LinuxPathWithBlanks", "\"/opt/My Web/run\" --new-window %u", "/opt/My Web/run"},
    {"LinuxProgramAlone", "\"/usr/bin/web\"", "/usr/bin/web"},
    {"EmptyQuotes", "\"\" %1", ""},
    {"BlankRightAfterTheLastBackslash", "C:\\Apps\\ web.exe", "C:\\Apps\\"},
    {"MultibyteTextIsNotCutInside", "\"/opt/Navegaci\xc3\xb3n/web\" %u",
     "/opt/Navegaci\xc3\xb3n/web"},
};

class BrowserPathRule : public ::testing::TestWithParam<PathRow>
{
};
} // namespace

// A pair of quotes gives the text between them, wherever it stands; a lone quote leaves the
// command whole. Without quotes the cut falls at the blank after the last backslash: in
// C:\Apps\Web Tools\browser.exe -new that backslash stands before browser.exe, so the blank inside
// Web Tools is passed over.
TEST_P(BrowserPathRule, CutsTheProgramOutOfTheRegisteredCommand)
{
    EXPECT_EQ(CutBrowserPath(GetParam().command), GetParam().path);
}

TEST_P(BrowserPathRule, GetBrowserPathAppliesItToWhatIsRegistered)
{
    kit::CFakeDesktop desktop;
    desktop.Register(GetParam().command);
    CBrowserLauncher launcher(desktop.Services());
    EXPECT_EQ(launcher.GetBrowserPath(), GetParam().path);
    EXPECT_EQ(desktop.Reads(), 1);
}

TEST_P(BrowserPathRule, NewWindowStartsThatProgramWithTheAddressInANormalWindow)
{
    kit::CFakeDesktop desktop;
    desktop.Register(GetParam().command);
    CBrowserLauncher launcher(desktop.Services());
    launcher.OpenInNewWindow("http://192.168.1.10");
    const platform::ShellRequest expected{"", GetParam().path, "http://192.168.1.10",
                                          platform::SW_SHOWNORMAL};
    // Comparing the whole vector also proves that exactly one start was requested. The EmptyQuotes
    // row expects an empty file here, so an empty path does not hold the request back.
    EXPECT_EQ(desktop.Opened(), std::vector{expected});
}

INSTANTIATE_TEST_SUITE_P(Commands, BrowserPathRule, ::testing::ValuesIn(PATH_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BrowserLauncher, StartsWithNoPathAndReadsNothingUntilAsked)
{
    kit::CFakeDesktop desktop;
    desktop.Register("\"C:\\Apps\\Web Tools\\browser.exe\" -new");
    CBrowserLauncher launcher(desktop.Services());
    EXPECT_EQ(desktop.Reads(), 0);
    EXPECT_TRUE(desktop.Opened().empty());
}

TEST(BrowserLauncher, ReadsTheRegistrationOnlyOnceWhileItHoldsAPath)
{
    kit::CFakeDesktop desktop;
    desktop.Register("\"C:\\Apps\\Web Tools\\browser.exe\" -new");
    CBrowserLauncher launcher(desktop.Services());
    EXPECT_EQ(launcher.GetBrowserPath(), "C:\\Apps\\Web Tools\\browser.exe");
    // The changed registration must go unnoticed: the path held since the first call serves both
    // the second query and the new window.
    desktop.Register("\"C:\\Other\\other.exe\"");
    EXPECT_EQ(launcher.GetBrowserPath(), "C:\\Apps\\Web Tools\\browser.exe");
    launcher.OpenInNewWindow("http://10.0.0.1");
    EXPECT_EQ(desktop.Reads(), 1);
    ASSERT_EQ(desktop.Opened().size(), 1u);
    EXPECT_EQ(desktop.Opened()[0].file, "C:\\Apps\\Web Tools\\browser.exe");
}

// An empty result is not kept, so each query reads again: two reads while nothing is registered,
// and a third that finds the path.
TEST(BrowserLauncher, ReadsAgainWhileNothingIsRegistered)
{
    kit::CFakeDesktop desktop;
    CBrowserLauncher launcher(desktop.Services());
    EXPECT_EQ(launcher.GetBrowserPath(), "");
    EXPECT_EQ(launcher.GetBrowserPath(), "");
    EXPECT_EQ(desktop.Reads(), 2);
    desktop.Register("\"/usr/bin/web\" %u");
    EXPECT_EQ(launcher.GetBrowserPath(), "/usr/bin/web");
    EXPECT_EQ(desktop.Reads(), 3);
}

TEST(BrowserLauncher, NothingRegisteredStillAttemptsTheStartWithAnEmptyPath)
{
    kit::CFakeDesktop desktop;
    CBrowserLauncher launcher(desktop.Services());
    launcher.OpenInNewWindow("http://192.168.1.10");
    const platform::ShellRequest expected{"", "", "http://192.168.1.10", platform::SW_SHOWNORMAL};
    EXPECT_EQ(desktop.Opened(), std::vector{expected});
}

TEST(BrowserLauncher, RegisteredValueEndsAtItsFirstZeroByte)
{
    kit::CFakeDesktop desktop;
    using namespace std::string_literals;
    // The s suffix keeps the zero byte and what follows it in the string; a plain literal would
    // already end there and test nothing. The tail holds a quoted path, so a launcher that read on
    // would answer C:\Other\x.exe.
    desktop.Register("C:\\Apps\\web.exe\0\"C:\\Other\\x.exe\" -y"s);
    CBrowserLauncher launcher(desktop.Services());
    EXPECT_EQ(launcher.GetBrowserPath(), "C:\\Apps\\web.exe");
}
