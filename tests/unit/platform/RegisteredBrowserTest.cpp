/*
 * Tests how the command line of the registered web browser is found from desktop entries. A helper
 * program names an entry, the application folders are searched for it in order, its Exec value is
 * read, and the program in that value is resolved and put in double quotes. The first tests take
 * these steps one at a time, mostly on plain strings. The RegisteredBrowserLookup tests then run
 * ReadRegisteredHttpCommand as a whole against fake helper scripts and entries in temporary
 * folders, so the result does not depend on the browser set up on the machine.
 */
#include "platform/RegisteredBrowser.h"
#include "platform/RegisteredBrowserDesktopEntry.h"

#include "support/NamedRows.h"
#include "support/ProcessTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop = platform::desktop;

namespace
{
using ::PrintTo;

// The three inputs are the values of environment variables, and a null pointer stands for one that
// is not set.
struct FolderRow
{
    const char* name;
    const char* dataHome;
    const char* home;
    const char* dataDirs;
    std::vector<std::string> folders;
};

// The personal folder comes first, then the data folders in their listed order. Each result ends
// in "/applications/" with a single slash before it, whether the value was "/opt/share" or
// "/srv/share/". Empty and relative values are passed over: "data" as data home falls back to the
// folder under home, and ":/opt/share::" splits into four parts of which one counts.
const FolderRow FOLDER_ROWS[] = {
    {"NothingSetUsesHomeAndTheStandardFolders",
     nullptr,
     "/home/ann",
     nullptr,
     {"/home/ann/.local/share/applications/", "/usr/local/share/applications/",
      "/usr/share/applications/"}},
    {"SetValuesReplaceTheDefaults",
     "/data/ann",
     "/home/ann",
     "/opt/share:/srv/share/",
     {"/data/ann/applications/", "/opt/share/applications/", "/srv/share/applications/"}},
    {"EmptyValuesCountAsUnset",
     "",
     "/home/ann",
     "",
     {"/home/ann/.local/share/applications/", "/usr/local/share/applications/",
      "/usr/share/applications/"}},
    {"RelativeFoldersAreIgnored",
     "data",
     "/home/ann",
     "/opt/share:share:/srv/share",
     {"/home/ann/.local/share/applications/", "/opt/share/applications/",
      "/srv/share/applications/"}},
    {"EmptyPartsOfTheListAreSkipped",
     "/data/ann",
     nullptr,
     ":/opt/share::",
     {"/data/ann/applications/", "/opt/share/applications/"}},
    {"NoHomeLeavesOnlyTheDataFolders",
     nullptr,
     nullptr,
     "/opt/share",
     {"/opt/share/applications/"}},
};

class ApplicationFolders : public ::testing::TestWithParam<FolderRow>
{
};
} // namespace

TEST_P(ApplicationFolders, InOrderOfImportance)
{
    const FolderRow& row = GetParam();
    // The prefix is needed because the fixture class has the same name as the function; without it
    // the name would mean the class.
    EXPECT_EQ(desktop::ApplicationFolders(row.dataHome, row.home, row.dataDirs), row.folders);
}

INSTANTIATE_TEST_SUITE_P(Environments, ApplicationFolders, ::testing::ValuesIn(FOLDER_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopEntryName, OnlyAPlainFileNameIsAccepted)
{
    // The name gets joined to a folder path, so nothing in it may lead out of that folder or into
    // a nested one. Slashes are refused, and so are two dots in a row, even inside "a..desktop".
    // Blanks and control characters are refused as well; in the last row the escape ends at the
    // dot, which makes it character 0x7f.
    const struct
    {
        const char* name;
        bool plain;
    } rows[] = {
        {"firefox-esr.desktop", true},
        {"org.mozilla.firefox.desktop", true},
        {"chromium_browser.desktop", true},
        {"", false},
        {"../web.desktop", false},
        {"..", false},
        {"a..desktop", false},
        {"kde4/web.desktop", false},
        {"/usr/share/applications/web.desktop", false},
        {"my web.desktop", false},
        {"web.desktop\tx", false},
        {"web\x7f.desktop", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(desktop::IsPlainEntryName(row.name), row.plain) << '"' << row.name << '"';
}

TEST(DesktopEntryName, FirstLineOfTheHelpersAnswer)
{
    // Blanks and a carriage return around the first line are dropped, so "  web.desktop \r\n"
    // gives "web.desktop". An empty first line gives an empty answer; later lines are not searched
    // for a name.
    EXPECT_EQ(desktop::FirstLine("firefox-esr.desktop\n"), "firefox-esr.desktop");
    EXPECT_EQ(desktop::FirstLine("  web.desktop \r\nother.desktop\n"), "web.desktop");
    EXPECT_EQ(desktop::FirstLine("\nweb.desktop\n"), "");
    EXPECT_EQ(desktop::FirstLine(""), "");
}

namespace
{
struct ExecRow
{
    const char* name;
    const char* entry;
    // No value means that the main group has no Exec key, which is not the same as a key with an
    // empty value.
    std::optional<std::string> exec;
};

// Only the first of two escape layers is undone here. In ValueEscapesAreUndone the file holds \s
// and four backslashes; \s becomes a blank and each pair becomes one backslash, leaving two. The
// sequence \$ belongs to the quoting layer and stays as it is for QuotedCommand.
const ExecRow EXEC_ROWS[] = {
    {"PlainEntry", "[Desktop Entry]\nName=Web\nExec=firefox-esr %u\nType=Application\n",
     "firefox-esr %u"},
    {"BlanksAroundTheEqualsSign", "[Desktop Entry]\nExec = web %u\n", "web %u"},
    {"ActionGroupBeforeTheMainGroupIsPassedOver",
     "[Desktop Action new-window]\nExec=web --new-window\n[Desktop Entry]\nExec=web %u\n",
     "web %u"},
    {"ActionGroupAfterTheMainGroupDoesNotCount",
     "[Desktop Entry]\nName=Web\n[Desktop Action new-window]\nExec=web --new-window\n",
     std::nullopt},
    {"KeyOutsideAnyGroupDoesNotCount", "Exec=web %u\n", std::nullopt},
    {"KeysThatOnlyStartLikeExecDoNotCount",
     "[Desktop Entry]\nTryExec=web\nExecutable=no\nExec=real %u\n", "real %u"},
    {"CommentIsNoKey", "[Desktop Entry]\n# Exec=wrong\nExec=right\n", "right"},
    {"WindowsLineEnds", "[Desktop Entry]\r\nExec=web %u\r\n", "web %u"},
    {"ValueEscapesAreUndone", "[Desktop Entry]\nExec=\"/opt/My\\sWeb\\\\\\\\x\" %u\n",
     "\"/opt/My Web\\\\x\" %u"},
    {"OtherBackslashesAreLeftForTheQuoting", "[Desktop Entry]\nExec=\"/opt/a\\$b\" %u\n",
     "\"/opt/a\\$b\" %u"},
    {"NoExecKey", "[Desktop Entry]\nName=Web\n", std::nullopt},
    {"EmptyFile", "", std::nullopt},
};

class DesktopEntryExec : public ::testing::TestWithParam<ExecRow>
{
};
} // namespace

TEST_P(DesktopEntryExec, IsTheExecKeyOfTheMainGroup)
{
    EXPECT_EQ(desktop::FindExec(GetParam().entry), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(Entries, DesktopEntryExec, ::testing::ValuesIn(EXEC_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

namespace
{
struct CommandRow
{
    const char* name;
    const char* exec;
    const char* command;
};

// The second escape layer is undone here, inside the quotes: \$ becomes $ and two backslashes
// become one. Options are kept, with the blanks before them cut to one. A program name that holds
// a double quote would end the new quotes too early, so the whole line is refused with an empty
// result, as is a quote that never closes.
const CommandRow COMMAND_ROWS[] = {
    {"ProgramOnPathIsResolved", "firefox-esr %u", "\"/usr/bin/firefox-esr\" %u"},
    {"AbsoluteProgramIsKept", "/opt/web/browser --new-window %U",
     "\"/opt/web/browser\" --new-window %U"},
    {"QuotedProgramWithBlanks", "\"/opt/My Web/run\" %u", "\"/opt/My Web/run\" %u"},
    {"QuotedProgramOnPath", "\"firefox-esr\" %u", "\"/usr/bin/firefox-esr\" %u"},
    {"QuotingEscapesAreUndone", "\"/opt/a\\$b\\\\c\" %u", "\"/opt/a$b\\c\" %u"},
    {"ProgramAlone", "/usr/bin/web", "\"/usr/bin/web\""},
    {"ExtraBlanksBetweenProgramAndOptions", "/usr/bin/web    %u", "\"/usr/bin/web\" %u"},
    {"UnknownProgramKeepsItsName", "unknown-browser %u", "\"unknown-browser\" %u"},
    {"ProgramHoldingADoubleQuoteIsRefused", "\"/opt/a\\\"b\" %u", ""},
    {"UnclosedQuoteIsRefused", "\"/opt/web %u", ""},
    {"EmptyLine", "", ""},
    {"BlanksOnly", "   ", ""},
};

class QuotedCommand : public ::testing::TestWithParam<CommandRow>
{
};
} // namespace

TEST_P(QuotedCommand, PutsTheProgramInDoubleQuotes)
{
    // An empty answer means the program was not found, and QuotedCommand then keeps the name it
    // was given.
    const auto resolve = [](const std::string& program)
    { return program == "firefox-esr" ? std::string("/usr/bin/firefox-esr") : std::string(); };
    EXPECT_EQ(desktop::QuotedCommand(GetParam().exec, resolve), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(ExecLines, QuotedCommand, ::testing::ValuesIn(COMMAND_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindOnPath, FirstExecutableFileOfThePathFolders)
{
    // The path is laid out so that each wrong candidate comes before the right one: "one" has a
    // file that is not executable, "two" has a folder named web, then follow an empty and a
    // relative part. "three" is the first real match, and "four" shows that the search stops
    // there.
    CTempDir root;
    kit::WriteFile(root.File("one/web"), "not a program", false);
    kit::WriteFile(root.File("two/web/inside"), "a folder named web", false);
    kit::WriteFile(root.File("three/web"), "#!/bin/sh\n", true);
    kit::WriteFile(root.File("four/web"), "#!/bin/sh\n", true);
    const std::string path = root.File("one") + ":" + root.File("two") +
                             "::relative:" + root.File("three") + ":" + root.File("four");

    EXPECT_EQ(desktop::FindOnPath("web", path.c_str()), root.File("three/web"));
    // A name that is not found comes back unchanged, and so does one that contains a slash, even
    // though the path folders hold a "web".
    EXPECT_EQ(desktop::FindOnPath("absent", path.c_str()), "absent");
    EXPECT_EQ(desktop::FindOnPath("./web", path.c_str()), "./web");
    EXPECT_EQ(desktop::FindOnPath("/opt/web", path.c_str()), "/opt/web");
}

namespace
{
// The whole lookup: fake xdg-settings and xdg-mime on a PATH of their own, desktop entries in
// temporary data folders.
class RegisteredBrowserLookup : public ::testing::Test, protected kit::CPrivateDesktop
{
protected:
    // HOME also points into the temporary root, so the fallback to .local/share stays inside it.
    // The web-browser script is the program that an entry can name without a path.
    RegisteredBrowserLookup() : CPrivateDesktop("data-home", {"data-one", "data-two"})
    {
        m_Environment.Set("HOME", m_Root.File("home"));
        kit::WriteFile(m_Root.File("bin/web-browser"), "#!/bin/sh\n", true);
    }

    // A helper that answers `name` when asked exactly `question`, and fails otherwise.
    void Helper(const std::string& program, const std::string& question, const std::string& name,
                int status = 0)
    {
        // The script compares all its arguments, joined by blanks, with the question and exits
        // with 3 on a mismatch. It prints the name even when the status is not 0, so a failing
        // helper still offers an answer that must be ignored. Both texts stand in single quotes in
        // the script, so neither may contain one.
        kit::WriteFile(m_Root.File("bin/" + program),
                       "#!/bin/sh\n[ \"$*\" = '" + question + "' ] || exit 3\nprintf '%s\\n' '" +
                           name + "'\nexit " + std::to_string(status) + "\n",
                       true);
    }
    void Settings(const std::string& name, int status = 0)
    {
        Helper("xdg-settings", "get default-web-browser", name, status);
    }
    void Mime(const std::string& name, int status = 0)
    {
        Helper("xdg-mime", "query default x-scheme-handler/http", name, status);
    }
};
} // namespace

TEST_F(RegisteredBrowserLookup, DefaultBrowserEntryGivesItsQuotedProgramAndOptions)
{
    Settings("web.desktop");
    Entry("data-home", "web.desktop", "web-browser %u");
    // The bare name is resolved through PATH to its full path, while %u stays in the command as it
    // was.
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(),
              "\"" + m_Root.File("bin/web-browser") + "\" %u");
}

TEST_F(RegisteredBrowserLookup, DataHomeHidesTheDataFoldersAndTheFirstDataFolderWins)
{
    Settings("web.desktop");
    Entry("data-two", "web.desktop", "/opt/second %u");
    Entry("data-one", "web.desktop", "/opt/first %u");
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "\"/opt/first\" %u");
    // The entries are added from the least to the most important folder, and each check expects
    // the newest one to win. The second lookup also shows that the first answer is not remembered.
    Entry("data-home", "web.desktop", "/opt/own --private %u");
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "\"/opt/own\" --private %u");
}

TEST_F(RegisteredBrowserLookup, HomeDataFolderWhenDataHomeIsUnset)
{
    // With the variable unset, the personal folder is derived from HOME, and it must still come
    // before data-one.
    m_Environment.Unset("XDG_DATA_HOME");
    Settings("web.desktop");
    Entry("home/.local/share", "web.desktop", "/opt/home-web %u");
    Entry("data-one", "web.desktop", "/opt/system-web %u");
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "\"/opt/home-web\" %u");
}

TEST_F(RegisteredBrowserLookup, HttpHandlerWhenTheDesktopSettingGivesNone)
{
    const struct
    {
        const char* name;
        // A function and not a value, because the script has to be written when its row's turn
        // comes; all rows write to the same file.
        std::function<void()> settings;
    } rows[] = {
        {"SettingToolMissing", [] {}},
        {"SettingToolFails", [this] { Settings("web.desktop", 1); }},
        {"SettingIsEmpty", [this] { Settings(""); }},
        {"SettingNamesNoEntry", [this] { Settings("gone.desktop"); }},
        {"SettingNamesAPath", [this] { Settings("../applications/web.desktop"); }},
    };
    Mime("handler.desktop");
    // The handler's entry lies in the last folder with a command of its own, while web.desktop is
    // a valid entry in data-one. If a failed or refused setting were followed all the same, the
    // result would be /opt/web.
    Entry("data-two", "handler.desktop", "/opt/handler %u");
    Entry("data-one", "web.desktop", "/opt/web %u");
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Removes the script of the previous row, so that no row depends on the one before it. For
        // the first row there is nothing to remove, and remove then just returns false.
        std::filesystem::remove(m_Root.File("bin/xdg-settings"));
        row.settings();
        EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "\"/opt/handler\" %u");
    }
}

TEST_F(RegisteredBrowserLookup, NamesThatReachOutsideTheApplicationFoldersAreRefused)
{
    // Each name would find a real entry if it were followed.
    kit::WriteFile(m_Root.File("data-home/escape.desktop"),
                   "[Desktop Entry]\nExec=/opt/escape %u\n");
    Entry("data-home", "kde4/web.desktop", "/opt/nested %u");
    // From data-home/applications the first name leads up to the escape entry, the second leads
    // down to the nested one, and the third is the escape entry's full path.
    const std::string names[] = {"../escape.desktop", "kde4/web.desktop",
                                 m_Root.File("data-home/escape.desktop")};
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        Settings(name);
        // Both helpers give the same name, so the second question cannot supply a usable entry
        // after the first answer is refused.
        Mime(name);
        EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "");
    }
}

TEST_F(RegisteredBrowserLookup, NothingRegisteredGivesAnEmptyCommand)
{
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "") << "no helper at all";
    Settings("web.desktop");
    Mime("web.desktop");
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "") << "no entry of that name";
    kit::WriteFile(m_Root.File("data-home/applications/web.desktop"),
                   "[Desktop Entry]\nName=Web\n");
    // This entry is complete but lies in a less important folder. The search settles on the first
    // file of that name and does not go on when that file has no Exec key, so the result stays
    // empty.
    Entry("data-one", "web.desktop", "/opt/hidden %u");
    EXPECT_EQ(platform::ReadRegisteredHttpCommand(), "") << "the entry found first has no Exec";
}
