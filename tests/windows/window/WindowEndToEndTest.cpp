// parvex.exe end to end: the real program against parvex-sim.exe on the discovery port, driven
// by the input messages a user's clicks and keys become, and read back from its controls; the
// simulator's log shows what crossed the wire. Only inside the isolated network, on a display.

#include "actions/LocateWorkers.h"
#include "actions/ResetWorker.h"
#include "discovery/DiscoveryProtocol.h"
#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"
#include "model/SettingsOutcome.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "search/SearchWorker.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "testkit/WindowDriver.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <iterator>
#include <memory>

#include <optional>
#include <string>
#include <vector>

using namespace driver;
using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

struct Device
{
    const char* ipaddr;
    const char* macaddr;
    const char* desc;
    const char* type;
    const char* sn;
    const char* locateDigits; // the address as the locate request carries it
};

const Device DEVICES[] = {
    {"10.77.0.21", "00:1b:2c:00:00:21", "Press line 1", "TSQ", "SN-0021", "0a4d0015"},
    {"10.77.0.22", "00:1b:2c:00:00:22", "Dock door 2", "Corvane", "SN-0022", "0a4d0016"},
    // An ampersand is shown as it is, never as an access key.
    {"10.77.0.23", "00:1b:2c:00:00:23", "Cold store & yard", "Vexa-R2", "SN-0023", "0a4d0017"},
};
constexpr const char* NETMASK = "255.255.255.0";
constexpr const char* GATEWAY = "10.77.0.1";

std::string DevicesFile(std::size_t count)
{
    std::string json = "[";
    for (std::size_t index = 0; index < count; ++index)
    {
        const Device& device = DEVICES[index];
        json += std::string(index ? "," : "") + R"({"ipaddr":")" + device.ipaddr +
                R"(","netmask":")" + NETMASK + R"(","gateway":")" + GATEWAY +
                R"(","iptype":1,"macaddr":")" + device.macaddr + R"(","desc":")" + device.desc +
                R"(","type":")" + device.type + R"(","sn":")" + device.sn + R"("})";
    }
    return json + "]";
}

std::string LineOf(const Device& device)
{
    return std::string(device.type) + ":  " + device.desc;
}

// parvex.exe beside this test program's folder, as the build puts it.
std::string WindowProgramPath()
{
    return PARVEX_WINDOW_PATH;
}

// The command registered for http addresses, in the test run's own wine prefix, for the
// time of one test; the value found before is put back.
class CHttpRegistration
{
public:
    static constexpr const char* KEY = "Software\\Classes\\http\\shell\\open\\command";

    CHttpRegistration()
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, KEY, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return;
        char value[2048] = {};
        DWORD size = sizeof value - 1;
        if (::RegQueryValueExA(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                               &size) == ERROR_SUCCESS)
            m_Saved = std::string(value);
        ::RegCloseKey(key);
    }
    ~CHttpRegistration()
    {
        if (m_Saved)
            Set(*m_Saved);
    }

    static bool Set(const std::string& command)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr) != ERROR_SUCCESS)
            return false;
        const LONG set = ::RegSetValueExA(key, nullptr, 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(command.c_str()),
                                          static_cast<DWORD>(command.size() + 1));
        ::RegCloseKey(key);
        return set == ERROR_SUCCESS;
    }

private:
    std::optional<std::string> m_Saved;
};

class ParvexWindow : public SimulatorTest
{
protected:
    void TearDown() override
    {
        if (m_Program.Pid() > 0 && !m_Program.ExitStatus())
            m_Program.Stop(2s);
        SimulatorTest::TearDown();
    }

    // The simulator with the first `devices` of DEVICES on the discovery port, then the
    // program, until its main window shows.
    bool Start(std::size_t devices) { return StartWith(DevicesFile(devices)); }

    // The same with the simulator's devices as a JSON text of their own, and any more of its
    // options.
    bool StartWith(const std::string& devicesJson, const std::vector<std::string>& more = {})
    {
        const std::string file = m_Files.Write("devices.json", devicesJson);
        std::vector<std::string> arguments = {"--port", std::to_string(DISCOVERY_PORT), "--devices",
                                              file};
        arguments.insert(arguments.end(), more.begin(), more.end());
        if (!StartSimulator(arguments))
            return false;
        ProcessOptions options;
        options.environment = {"PARVEX_RECORD_FILE=" + m_Record};
        if (!m_Program.Start({WindowProgramPath()}, options))
        {
            ADD_FAILURE() << m_Program.Error();
            return false;
        }
        m_hMain = WaitForWindowOf(static_cast<DWORD>(m_Program.Pid()),
                                  model::MainDialogTemplate().pszCaption, 20s);
        if (!m_hMain)
            ADD_FAILURE() << "parvex.exe showed no main window";
        m_hList = ::GetDlgItem(m_hMain, IDC_DEVICE_LIST);
        return m_hMain != nullptr;
    }

    bool WaitForLines(int count)
    {
        return WaitUntil([&] { return LineCount(m_hList) >= count; });
    }

    std::string Status() const { return ItemText(m_hMain, IDC_STATUS); }
    bool WaitForStatus(const std::string& text, std::chrono::milliseconds timeout = 10s)
    {
        return WaitUntil([&] { return Status() == text; }, timeout);
    }

    // How many requests of `kind` the simulator has logged so far.
    std::size_t Logged(const std::string& kind) const
    {
        std::size_t count = 0;
        for (const auto& line : m_Sim.Log().Lines())
            count += !line.is_discarded() && line.value("kind", "") == kind;
        return count;
    }
    // The requests of `kind` logged after the first `skip` of them.
    std::vector<nlohmann::json> LoggedAfter(const std::string& kind, std::size_t skip) const
    {
        std::vector<nlohmann::json> found;
        std::size_t seen = 0;
        for (const auto& line : m_Sim.Log().Lines())
        {
            if (line.is_discarded() || line.value("kind", "") != kind)
                continue;
            if (seen++ >= skip)
                found.push_back(line);
        }
        return found;
    }

    void ExpectDetailsOf(const Device& device)
    {
        EXPECT_EQ(ItemText(m_hMain, IDC_IP_ADDRESS), device.ipaddr);
        EXPECT_EQ(ItemText(m_hMain, IDC_SUBNET_MASK), NETMASK);
        EXPECT_EQ(ItemText(m_hMain, IDC_GATEWAY), GATEWAY);
        EXPECT_EQ(ItemText(m_hMain, IDC_MAC_ADDRESS), device.macaddr);
        EXPECT_EQ(ItemText(m_hMain, IDC_DEVICE_TYPE), device.type);
        EXPECT_EQ(ItemText(m_hMain, IDC_SERIAL_NUMBER), device.sn);
        EXPECT_EQ(ItemText(m_hMain, IDC_DETAILS_CAPTION),
                  std::string(DETAILS_CAPTION_PREFIX) + device.desc);
    }

    // A dialog or box the main window opened, once it shows.
    HWND WaitForOwned(HWND owner)
    {
        HWND found = nullptr;
        WaitUntil([&] { return (found = FindOwnedWindow(owner)) != nullptr; });
        return found;
    }

    bool Ended(std::chrono::milliseconds timeout = 10s)
    {
        return m_Program.Wait(timeout).has_value();
    }

    CTempDir m_Files;
    std::string m_Record = m_Files.File("record.txt");
    CProcess m_Program;
    HWND m_hMain = nullptr;
    HWND m_hList = nullptr;
};
} // namespace

TEST_F(ParvexWindow, ListsTheDevicesAndShowsTheDetailsOfTheLineClicked)
{
    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(WaitForLines(3)) << LineCount(m_hList) << " lines";
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(Line(m_hList, index), LineOf(DEVICES[index]));
    // The first device is selected and shown by the search itself.
    EXPECT_EQ(::SendMessageA(m_hList, LB_GETCURSEL, 0, 0), 0);
    {
        SCOPED_TRACE("first line, selected by the search");
        ExpectDetailsOf(DEVICES[0]);
    }
    EXPECT_EQ(Status(), SEARCH_TEXT_STANDARD);
    for (const int index : {2, 1, 0})
    {
        SCOPED_TRACE("line " + std::to_string(index) + " clicked");
        Click(m_hList, LinePoint(m_hList, index));
        ASSERT_TRUE(
            WaitUntil([&] { return ItemText(m_hMain, IDC_IP_ADDRESS) == DEVICES[index].ipaddr; }));
        EXPECT_EQ(::SendMessageA(m_hList, LB_GETCURSEL, 0, 0), index);
        ExpectDetailsOf(DEVICES[index]);
    }
    EXPECT_EQ(LineCount(m_hList), 3) << "known devices are listed once";
}

// Stop while the search's socket never rests: 25 s of junk, or of device replies, from the
// simulator's flood. The search ends with "Device Search Stopped by User" while the stream
// still runs, and Start works again.
struct StopStreamRow
{
    const char* name;
    std::vector<std::string> flood;
};

class ParvexWindowStopUnderStream : public ParvexWindow,
                                    public ::testing::WithParamInterface<StopStreamRow>
{
};

TEST_P(ParvexWindowStopUnderStream, StopEndsTheSearchWhileTheStreamGoesOn)
{
    ASSERT_TRUE(StartWith(DevicesFile(3), GetParam().flood));
    ASSERT_TRUE(WaitForLines(3));
    ASSERT_TRUE(WaitUntil(
        [&] { return m_Sim.WaitForFloodSummary(0ms).find("flooding") != std::string::npos; }));

    ClickButton(m_hMain, IDC_SEARCH_BUTTON);
    // Generous: the stream runs for 25 s, and a stop that waits for its end fails here.
    ASSERT_TRUE(WaitForStatus(SEARCH_TEXT_STOPPED, 15s)) << Status();
    EXPECT_EQ(m_Sim.WaitForFloodSummary(0ms).find("over after"), std::string::npos)
        << "the search ended only because the stream did";
    EXPECT_EQ(ItemText(m_hMain, IDC_SEARCH_BUTTON), SEARCH_BUTTON_START);
    EXPECT_GE(LineCount(m_hList), 3);

    const std::size_t searches = Logged("search");
    ClickButton(m_hMain, IDC_SEARCH_BUTTON);
    EXPECT_TRUE(WaitUntil([&] { return Logged("search") > searches; })) << "Start works again";
    // A flooding simulator under wine lets go of the discovery port late; the next test needs it.
    EXPECT_NE(m_Sim.WaitForFloodSummary(40s).find("over after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ParvexWindowStopUnderStream,
    ::testing::Values(
        StopStreamRow{"junk",
                      {"--flood", "1000", "--flood-seconds", "25", "--flood-junk", "100",
                       "--flood-junk-kinds", "random,truncated,oversized,untagged"}},
        StopStreamRow{"replies", {"--flood", "200", "--flood-seconds", "25", "--flood-junk", "0"}}),
    RowName{});

TEST_F(ParvexWindow, SearchButtonStopsAndStartsTheSearch)
{
    ASSERT_TRUE(Start(1));
    ASSERT_TRUE(WaitForLines(1));
    EXPECT_EQ(ItemText(m_hMain, IDC_SEARCH_BUTTON), SEARCH_BUTTON_STOP);

    ClickButton(m_hMain, IDC_SEARCH_BUTTON);
    ASSERT_TRUE(WaitUntil(
        [&] { return ItemText(m_hMain, IDC_SEARCH_BUTTON) == std::string(SEARCH_BUTTON_START); }))
        << "status: " << Status();
    EXPECT_TRUE(WaitForStatus(SEARCH_TEXT_STOPPED)) << Status();
    const std::size_t searches = Logged("search");

    // One click on "Start Search" starts a search.
    ClickButton(m_hMain, IDC_SEARCH_BUTTON);
    EXPECT_TRUE(WaitUntil(
        [&] { return ItemText(m_hMain, IDC_SEARCH_BUTTON) == std::string(SEARCH_BUTTON_STOP); }));
    EXPECT_TRUE(WaitUntil([&] { return Logged("search") > searches; }))
        << "no search request after the restart";

    // Stopped again, and clicked the moment the button offers a start, while the stopped
    // search may still be writing its last texts: the click is not lost.
    ClickButton(m_hMain, IDC_SEARCH_BUTTON);
    ASSERT_TRUE(WaitUntil(
        [&] { return ItemText(m_hMain, IDC_SEARCH_BUTTON) == std::string(SEARCH_BUTTON_START); },
        10s))
        << "status: " << Status();
    const std::size_t before = Logged("search");
    ClickButton(m_hMain, IDC_SEARCH_BUTTON);
    EXPECT_TRUE(WaitUntil([&] { return Logged("search") > before; }))
        << "the click was lost; status: " << Status();
    EXPECT_EQ(ItemText(m_hMain, IDC_SEARCH_BUTTON), SEARCH_BUTTON_STOP);
    EXPECT_TRUE(WaitForStatus(SEARCH_TEXT_STANDARD)) << Status();
    EXPECT_TRUE(WaitUntil([&] { return Logged("search") > searches; }))
        << "no search request after the restart";
}

namespace
{
struct ActionRow
{
    const char* name;
    int line; // the device selected; -1: the MAC typed for a reset instead
    const char* finalStatus;
    const char* kind;    // the request the simulator must see, nullptr: none
    std::string payload; // what it carries
};

class ParvexWindowActions : public ParvexWindow, public ::testing::WithParamInterface<ActionRow>
{
};

const ActionRow ACTION_ROWS[] = {
    {"LocateTsq", 0, nullptr, "locate", DEVICES[0].locateDigits},
    {"LocateCorvaneSendsNothing", 1, "Starting LED blink to locate selected Corvane...", nullptr,
     ""},
    {"ResetTypedMac", -1, RESET_SENT, "reset", "00:1b:2c:00:00:22"},
};
} // namespace

TEST_P(ParvexWindowActions, ReportOnTheStatusLineAndSendTheirRequest)
{
    const ActionRow& row = GetParam();
    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(WaitForLines(3));
    const std::string expected =
        row.finalStatus ? row.finalStatus : T5_BLINKING + std::string(DEVICES[row.line].desc);
    const std::size_t sent = row.kind ? Logged(row.kind) : 0;
    if (row.line >= 0)
    {
        Click(m_hList, LinePoint(m_hList, row.line));
        ASSERT_TRUE(WaitUntil(
            [&] { return ItemText(m_hMain, IDC_IP_ADDRESS) == DEVICES[row.line].ipaddr; }));
        ClickButton(m_hMain, IDC_EXECUTE);
    }
    else
    {
        Click(::GetDlgItem(m_hMain, IDC_RESET_MAC), {5, 5});
        ASSERT_TRUE(
            WaitUntil([&] { return FocusOf(m_hMain) == ::GetDlgItem(m_hMain, IDC_RESET_MAC); }));
        Type(m_hMain, row.payload);
        EXPECT_EQ(ItemText(m_hMain, IDC_RESET_MAC), row.payload);
        ClickButton(m_hMain, IDC_RESET_BUTTON);
    }
    EXPECT_TRUE(WaitForStatus(expected)) << Status();
    if (row.kind)
    {
        ASSERT_TRUE(WaitUntil([&] { return Logged(row.kind) > sent; }));
        EXPECT_EQ(LoggedAfter(row.kind, sent).front().value("payload", ""), row.payload);
    }
    else
    {
        EXPECT_EQ(Logged("locate"), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, ParvexWindowActions, ::testing::ValuesIn(ACTION_ROWS), RowName{});

namespace
{
struct SettingsRow
{
    const char* name;
    bool custom;
    bool standard;
    const char* typed;    // typed over the address field; nullptr: left as it is
    bool byEnter;         // Configure by Enter (the focus on a check box), else by its click
    bool refused;         // the message box, and Esc after it
    const char* status;   // the search's text once the new mode is in use
    bool toCustom;        // searches go to 127.0.0.1
    bool toStandard;      // searches go to the standard broadcasts
    const char* reopened; // the address the dialog shows when opened again
};

// One program, the rows in turn: each starts from the settings the last one left.
const SettingsRow SETTINGS_ROWS[] = {
    {"standard only drops the typed address", false, true, "127.0.0.1", false, false,
     SEARCH_TEXT_STANDARD, false, true, "255.255.255.255"},
    {"custom only", true, false, "127.0.0.1", true, false, SEARCH_TEXT_CUSTOM, true, false,
     "127.0.0.1"},
    {"both", true, true, nullptr, false, false, SEARCH_TEXT_BOTH, true, true, "127.0.0.1"},
    {"neither is refused and changes nothing", false, false, "10.1.2.3", false, true,
     SEARCH_TEXT_BOTH, true, true, "127.0.0.1"},
};

std::string AddressShown(HWND dialog)
{
    std::string address;
    for (HWND field = ::GetWindow(::GetDlgItem(dialog, IDC_VPN_ADDRESS), GW_CHILD); field;
         field = ::GetWindow(field, GW_HWNDNEXT))
        address += (address.empty() ? "" : ".") + Text(field);
    return address;
}

bool Checked(HWND dialog, int id)
{
    return ::SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}
} // namespace

TEST_F(ParvexWindow, SettingsDialogOutcomes)
{
    ASSERT_TRUE(Start(1));
    ASSERT_TRUE(WaitForLines(1));
    const std::string caption = model::VPNDialogTemplate().pszCaption;
    std::string expectedAddress = "255.255.255.255";
    bool expectedCustom = false;
    bool expectedStandard = true;
    for (const SettingsRow& row : SETTINGS_ROWS)
    {
        SCOPED_TRACE(row.name);
        ClickButton(m_hMain, IDC_ADVANCED);
        HWND dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = FindOwnedWindow(m_hMain)) != nullptr; }));
        ASSERT_EQ(Text(dialog), caption);
        // It shows the settings as they are.
        EXPECT_EQ(AddressShown(dialog), expectedAddress);
        EXPECT_EQ(Checked(dialog, IDC_CUSTOM_BROADCAST_CHECK), expectedCustom);
        EXPECT_EQ(Checked(dialog, IDC_STANDARD_BROADCAST_CHECK), expectedStandard);
        EXPECT_FALSE(::IsWindowEnabled(m_hMain)) << "modal over the main window";

        if (row.typed)
        {
            TypeAddress(::GetDlgItem(dialog, IDC_VPN_ADDRESS), row.typed);
            EXPECT_EQ(AddressShown(dialog), row.typed) << "typed " << row.typed;
        }
        for (const auto& [id, wanted] : {std::pair{IDC_CUSTOM_BROADCAST_CHECK, row.custom},
                                         std::pair{IDC_STANDARD_BROADCAST_CHECK, row.standard}})
        {
            if (Checked(dialog, id) != wanted)
                ClickButton(dialog, id);
            ASSERT_TRUE(
                WaitUntil([&, id = id, wanted = wanted] { return Checked(dialog, id) == wanted; }));
        }
        const std::size_t searches = Logged("search");
        if (row.byEnter)
        {
            // Two clicks: the focus goes to the box, and its tick is as it was.
            const HWND box = ::GetDlgItem(dialog, IDC_STANDARD_BROADCAST_CHECK);
            Click(box, {2, 2});
            ASSERT_TRUE(WaitUntil(
                [&] { return Checked(dialog, IDC_STANDARD_BROADCAST_CHECK) != row.standard; }));
            Click(box, {2, 2});
            ASSERT_TRUE(WaitUntil(
                [&]
                {
                    return FocusOf(dialog) == box &&
                           Checked(dialog, IDC_STANDARD_BROADCAST_CHECK) == row.standard;
                }));
            PressKey(dialog, VK_RETURN);
        }
        else
        {
            ClickButton(dialog, IDOK);
        }

        if (row.refused)
        {
            HWND box = nullptr;
            ASSERT_TRUE(WaitUntil([&] { return (box = FindOwnedWindow(dialog)) != nullptr; }));
            EXPECT_EQ(Text(box), "parvex");
            EXPECT_NE(ChildTexts(box).find(model::INVALID_CONFIGURATION_TEXT), std::string::npos)
                << ChildTexts(box);
            PressKey(box, VK_RETURN);
            ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
            // The dialog stays, as the user left it; Esc then closes it without a change.
            ASSERT_TRUE(::IsWindowVisible(dialog));
            EXPECT_FALSE(Checked(dialog, IDC_CUSTOM_BROADCAST_CHECK));
            EXPECT_FALSE(Checked(dialog, IDC_STANDARD_BROADCAST_CHECK));
            EXPECT_EQ(AddressShown(dialog), row.typed);
            PressKey(dialog, VK_ESCAPE);
        }
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); })) << "the dialog closed";
        EXPECT_TRUE(::IsWindowEnabled(m_hMain));
        if (!row.refused)
        {
            expectedCustom = row.custom;
            expectedStandard = row.standard;
            if (row.custom)
                expectedAddress = row.typed ? row.typed : expectedAddress;
        }
        EXPECT_EQ(expectedAddress, row.reopened);

        // The next cycles search as the settings say.
        EXPECT_TRUE(WaitForStatus(row.status, 15s)) << Status();
        bool sawCustom = false;
        bool sawStandard = false;
        WaitUntil(
            [&]
            {
                for (const auto& line : LoggedAfter("search", searches))
                {
                    const std::string to = line.value("destination", "");
                    (to == "127.0.0.1" ? sawCustom : sawStandard) = true;
                }
                return (sawCustom || !row.toCustom) && (sawStandard || !row.toStandard) &&
                       LoggedAfter("search", searches).size() >= 3;
            },
            20s);
        EXPECT_EQ(sawCustom, row.toCustom);
        EXPECT_EQ(sawStandard, row.toStandard);
    }
}

TEST_F(ParvexWindow, DoubleClickAnywhereInTheListOpensTheSelectedDevice)
{
    struct Row
    {
        const char* name;
        bool newWindow;      // check box 1018
        bool onBlankArea;    // below the lines, else on line 1
        const char* command; // registered for http addresses
        int show;
    };
    const std::string recorder = "\"" + std::string(PARVEX_RECORDER_PATH) + "\"";
    const Row rows[] = {
        {"shell, on a line", false, false, "\"%1\"", SW_SHOWMAXIMIZED},
        {"registered browser, below the lines", true, true, "-new", SW_SHOWNORMAL},
    };
    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(WaitForLines(3));
    CHttpRegistration registration;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ::DeleteFileA(m_Record.c_str());
        ASSERT_TRUE(CHttpRegistration::Set(recorder + " " + row.command));
        if (Checked(m_hMain, IDC_NEW_WINDOW) != row.newWindow)
            ClickButton(m_hMain, IDC_NEW_WINDOW);
        ASSERT_TRUE(WaitUntil([&] { return Checked(m_hMain, IDC_NEW_WINDOW) == row.newWindow; }));
        // The blank area keeps the selection the line's double-click left.
        DoubleClick(m_hList, row.onBlankArea ? BlankPoint(m_hList) : LinePoint(m_hList, 1));

        // Until it can be read: wine's move keeps the file open a moment after its new name
        // appears.
        ASSERT_TRUE(WaitUntil([&] { return ReadTextFile(m_Record).rfind("show ", 0) == 0; }))
            << "nothing was started; status: " << Status();
        const std::string record = ReadTextFile(m_Record);
        EXPECT_NE(record.find("http://" + std::string(DEVICES[1].ipaddr)), std::string::npos)
            << record;
        EXPECT_NE(record.find("show " + std::to_string(row.show) + "\n"), std::string::npos)
            << record;
        EXPECT_EQ(Status(), SEARCH_TEXT_STANDARD) << "the status line does not change";
    }
}

TEST_F(ParvexWindow, DoubleClickOnAnEmptyListSaysThereIsNothingToOpen)
{
    ASSERT_TRUE(Start(0));
    ASSERT_TRUE(WaitForStatus(SEARCH_TEXT_STANDARD));
    DoubleClick(m_hList, BlankPoint(m_hList));
    EXPECT_TRUE(WaitForStatus("No Devices available to open")) << Status();
    EXPECT_EQ(::GetFileAttributesA(m_Record.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ParvexWindow, CommandsOpenTheirDialogsOverTheWindow)
{
    struct Row
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        WORD key; // a key instead of a message
        const char* caption;
        bool centredOnWindow;
    };
    const Row rows[] = {
        {"system menu About", WM_SYSCOMMAND, IDM_ABOUTBOX, 0, "About Kelvo", true},
        {"Help > About", WM_COMMAND, ID_HELP_ABOUT, 0, "About Kelvo", true},
        {"Settings > Advanced (VPN)...", WM_COMMAND, ID_SETTINGS_ADVANCED, 0,
         "Advanced Search and VPN Settings", false},
        {"F1", 0, 0, VK_F1, "parvex Help", false},
    };
    ASSERT_TRUE(Start(1));
    ASSERT_TRUE(WaitForLines(1));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (row.key)
            PressKey(m_hMain, row.key);
        else
            ::PostMessageA(m_hMain, row.message, row.wParam, 0);
        const HWND opened = WaitForOwned(m_hMain);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(Text(opened), row.caption);
        if (row.centredOnWindow)
        {
            RECT main{};
            RECT box{};
            ::GetWindowRect(m_hMain, &main);
            ::GetWindowRect(opened, &box);
            EXPECT_NEAR((box.left + box.right) / 2.0, (main.left + main.right) / 2.0, 1.0);
            EXPECT_NEAR((box.top + box.bottom) / 2.0, (main.top + main.bottom) / 2.0, 1.0);
        }
        PressKey(opened, VK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(opened); }));
        // One press, one dialog: nothing else is left over the window, which takes input
        // again.
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(m_hMain) != FALSE; }, 2s));
        EXPECT_EQ(FindOwnedWindow(m_hMain), nullptr) << Text(FindOwnedWindow(m_hMain));
    }
    // The window still searches, and takes Esc again.
    EXPECT_EQ(LineCount(m_hList), 1);
}

TEST_F(ParvexWindow, CopyPutsTheSelectedDeviceOnTheClipboard)
{
    ASSERT_TRUE(Start(2));
    ASSERT_TRUE(WaitForLines(2));
    Click(m_hList, LinePoint(m_hList, 1));
    ASSERT_TRUE(WaitUntil([&] { return ::SendMessageA(m_hList, LB_GETCURSEL, 0, 0) == 1; }));
    ::PostMessageA(m_hList, WM_CHAR, 3, 1); // Ctrl+C
    std::string copied;
    WaitUntil(
        [&]
        {
            if (!::OpenClipboard(nullptr))
                return false;
            if (const HANDLE data = ::GetClipboardData(CF_TEXT))
            {
                copied = static_cast<const char*>(::GlobalLock(data));
                ::GlobalUnlock(data);
            }
            ::CloseClipboard();
            return copied.find(DEVICES[1].macaddr) != std::string::npos;
        });
    EXPECT_NE(copied.find(DEVICES[1].macaddr), std::string::npos) << copied;
    EXPECT_NE(copied.find(DEVICES[1].desc), std::string::npos) << copied;
    EXPECT_EQ(copied.find(DEVICES[0].macaddr), std::string::npos) << copied;
}

namespace
{
struct TextRow
{
    const char* name;
    const char* json;    // the description as the simulator's file gives it, sent as Latin-1
    std::wstring shown;  // the line after "Corvane:  " and the serial number field
    std::wstring copied; // the clipboard's Description line
};

const TextRow TEXT_ROWS[] = {
    {"Latin-1 letters", "Caf\u00e9 Stra\u00dfe", L"Caf\u00E9 Stra\u00DFe",
     L"Caf\u00E9 Stra\u00DFe"},
    {"C1 control byte", "Line\u0085 3", L"Line\u0085 3", L"Line\\x85 3"},
    {"right-to-left override sent as text", "\u00e2\u0080\u00aeevil", L"\u00E2\u0080\u00AEevil",
     L"\u00E2\\x80\u00AEevil"},
};

std::string TextDevicesFile()
{
    std::string json = "[";
    for (std::size_t index = 0; index < std::size(TEXT_ROWS); ++index)
    {
        const std::string last = std::to_string(31 + index);
        json += std::string(index ? "," : "") + R"({"ipaddr":"10.77.0.)" + last +
                R"(","iptype":1,"macaddr":"00:1b:2c:00:00:)" + last + R"(","desc":")" +
                TEXT_ROWS[index].json + R"(","type":"Corvane","sn":")" + TEXT_ROWS[index].json +
                R"(","latin1":true})";
    }
    return json + "]";
}

struct CReleaser
{
    void operator()(IUnknown* object) const { object->Release(); }
};

// A text a screen reader reads from another process: the object crosses by COM.
std::wstring AccessibleName(HWND window, LONG child)
{
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&accessible))))
        return L"(no accessible object)";
    const std::unique_ptr<IAccessible, CReleaser> owned(accessible);
    VARIANT id;
    ::VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    BSTR name = nullptr;
    const HRESULT result = accessible->get_accName(id, &name);
    std::wstring text = SUCCEEDED(result) && name ? name : L"";
    ::SysFreeString(name);
    return text;
}
} // namespace

TEST_F(ParvexWindow, DeviceTextsReadAsLatin1InTheListDetailsClipboardAndForScreenReaders)
{
    const bool com = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_TRUE(StartWith(TextDevicesFile()));
    ASSERT_TRUE(WaitForLines(static_cast<int>(std::size(TEXT_ROWS))));
    EXPECT_EQ(AccessibleName(::GetDlgItem(m_hMain, IDC_IP_ADDRESS), CHILDID_SELF), L"IP Address");
    for (int index = 0; index < static_cast<int>(std::size(TEXT_ROWS)); ++index)
    {
        const TextRow& row = TEXT_ROWS[index];
        SCOPED_TRACE(row.name);
        const std::wstring line = L"Corvane:  " + row.shown;
        EXPECT_EQ(WideLine(m_hList, index), line);
        EXPECT_EQ(AccessibleName(m_hList, index + 1), line) << "the list's item";

        Click(m_hList, LinePoint(m_hList, index));
        ASSERT_TRUE(
            WaitUntil([&] { return WideItemText(m_hMain, IDC_SERIAL_NUMBER) == row.shown; }));
        ::PostMessageW(m_hList, WM_CHAR, 3, 1); // Ctrl+C
        const std::wstring expected = L"Description: " + row.copied + L"\r\n";
        std::wstring copied;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                copied = ClipboardText();
                return copied.find(expected) != std::wstring::npos;
            }))
            << "clipboard holds " << copied.size() << " characters";
    }
    if (com)
        ::CoUninitialize();
}

namespace
{
struct CloseRow
{
    const char* name;
    UINT message; // posted to the main window; 0: the key
    WPARAM wParam;
    WORD key;
};

class ParvexWindowClosing : public ParvexWindow, public ::testing::WithParamInterface<CloseRow>
{
};

const CloseRow CLOSE_ROWS[] = {
    {"EscapeInTheList", 0, 0, VK_ESCAPE},
    {"EnterInTheList", 0, 0, VK_RETURN},
    {"CloseBox", WM_SYSCOMMAND, SC_CLOSE, 0},
};
} // namespace

TEST_P(ParvexWindowClosing, MidSearchEndsTheProgram)
{
    const CloseRow& row = GetParam();
    ASSERT_TRUE(Start(3));
    ASSERT_TRUE(WaitForLines(3));
    ASSERT_EQ(FocusOf(m_hMain), m_hList);
    if (row.key)
        PressKey(m_hMain, row.key);
    else
        ::PostMessageA(m_hMain, row.message, row.wParam, 0);
    ASSERT_TRUE(Ended()) << "the program still runs";
    EXPECT_EQ(m_Program.ExitStatus(), 0);
}

INSTANTIATE_TEST_SUITE_P(Close, ParvexWindowClosing, ::testing::ValuesIn(CLOSE_ROWS), RowName{});
