// The main window's handlers, its device list menu and the settings dialog's flow, at their
// one home: against recording window operations and fake toolkit services. Each window's own
// tests then check only how it renders them.

#include "model/MainWindowPresenter.h"
#include "model/DeviceFormats.h"
#include "model/DeviceListMenu.h"
#include "model/ResourceIds.h"
#include "model/SettingsDialogFlow.h"
#include "model/SettingsOutcome.h"
#include "model/WindowServices.h"
#include "search/BroadcastTargets.h"
#include "search/ControlIds.h"
#include "search/SearchEvents.h"
#include "support/IsolatedNetworkTest.h"
#include "support/SettingsRows.h"
#include "support/TestDevices.h"
#include "support/UdpPeer.h"
#include "testkit/RecordingWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The settings dialog's controls as a user leaves them, and the warnings shown over it.
class CFakeSettingsDialog final : public model::CSettingsDialogControls
{
public:
    // The interface is backed by plain public fields, so a test can act as the user by writing
    // them between the flow's calls.
    std::uint32_t GetAddress() override { return dwAddress; }
    void SetAddress(std::uint32_t address) override { dwAddress = address; }
    // operator[] adds a missing id as false, so a box nobody has set reads as unticked.
    bool GetCheck(int id) override { return checks[id]; }
    void SetCheck(int id, bool checked) override { checks[id] = checked; }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }

    std::uint32_t dwAddress = 0;
    std::map<int, bool> checks;
    std::vector<std::string> warnings;
};

// The toolkit's services, recorded; the save dialog and the file answer as a row says.
class CFakeServices final : public model::CWindowServices
{
public:
    std::optional<std::string> SetClipboardText(const std::string& text) override
    {
        // A refused text is not recorded, so clipboard holds just what was accepted. The return
        // value is the refusal; nothing means success.
        if (!clipboardError)
            clipboard.push_back(text);
        return clipboardError;
    }
    std::optional<std::string> AskSavePath(const model::SaveDialogRequest& request) override
    {
        // The request is recorded first, then whileAsking runs as if something happened while the
        // dialog was open, and the answer is given last. An empty answer is a cancelled dialog.
        asked.push_back(request);
        if (whileAsking)
            whileAsking();
        return answer;
    }
    std::optional<model::WriteError> WriteWholeFile(const std::string& path,
                                                    const std::string& bytes) override
    {
        // Recorded even when an error follows, so written counts attempts. That is why the export
        // rows with a write error still expect one write.
        written.push_back({path, bytes});
        return writeError;
    }
    void ShowWarning(const std::string& text) override { warnings.push_back(text); }
    void RunSettingsDialog(CBroadcastPlan& settings) override
    {
        // Runs the real flow on the fake controls in the order a dialog would: fill in, let the
        // user act, then perhaps press Configure. The flow is a local, so a second opening starts
        // anew, while the controls and the settings live on.
        model::CSettingsDialogFlow flow(settings, dialog);
        flow.OnInitDialog();
        // A copy taken before the user acts; afterwards dialog holds the changed values.
        shownAtOpening = dialog;
        if (userAction)
            userAction(dialog);
        if (pressConfigure)
            flow.OnConfigure();
    }

    std::vector<std::string> clipboard;
    std::optional<std::string> clipboardError;
    std::vector<model::SaveDialogRequest> asked;
    std::optional<std::string> answer;
    std::optional<model::WriteError> writeError;
    std::function<void()> whileAsking;
    std::vector<std::pair<std::string, std::string>> written;
    std::vector<std::string> warnings;

    CFakeSettingsDialog dialog;
    std::optional<CFakeSettingsDialog> shownAtOpening;
    std::function<void(CFakeSettingsDialog&)> userAction;
    bool pressConfigure = false;
};

const Device_Description FIRST = MakeDevice(0x0A4D0015, "00:1b:2c:00:00:15", "Press line 1");
const Device_Description SECOND =
    MakeDevice(0x0A4D0016, "00:1b:2c:00:00:16", "Dock \"door\", 2", "Corvane");
const Device_Description LATE = MakeDevice(0x0A4D0017, "00:1b:2c:00:00:17", "Came late");

// A presenter on a recording window whose state lists what a test gives it, as the search
// would; no worker runs until a test opens the window.
class PresenterTest : public ::testing::Test
{
protected:
    void List(const std::vector<Device_Description>& devices)
    {
        for (const Device_Description& device : devices)
            m_Presenter.State()->View().ListDevice(device);
    }

    std::shared_ptr<CRecordingWindow> m_pWindow = std::make_shared<CRecordingWindow>();
    CFakeServices m_Services;
    // Declared last because it takes the window and the services: members are built in order and
    // destroyed in reverse, so the services outlive the presenter.
    model::CMainWindowPresenter m_Presenter{m_pWindow, {}, m_Services};
};

TEST_F(PresenterTest, MenuItemsAndCopyFollowTheListAndItsSelection)
{
    struct Row
    {
        const char* name;
        std::vector<Device_Description> listed;
        int selected; // the line the user left selected; -1: none
        bool copyEnabled;
        bool exportEnabled;
    };
    const Row rows[] = {
        {"nothing listed: neither", {}, -1, false, false},
        {"listed, nothing selected: export only", {FIRST, SECOND}, -1, false, true},
        {"listed and selected: both", {FIRST, SECOND}, 1, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Built anew for each row, and before the presenter, so that it is still there when the
        // presenter is destroyed.
        CFakeServices services;
        model::CMainWindowPresenter presenter(std::make_shared<CRecordingWindow>(), {}, services);
        for (const Device_Description& device : row.listed)
            presenter.State()->View().ListDevice(device);
        // Set in each case, -1 included, since listing a device can leave it selected: the
        // clipboard test below copies without selecting a line.
        presenter.State()->Window().SelectDeviceLine(row.selected);

        EXPECT_EQ(presenter.IsMenuCommandEnabled(ID_COPY_DEVICE_DETAILS), row.copyEnabled);
        EXPECT_EQ(presenter.IsMenuCommandEnabled(ID_EXPORT_DEVICE_LIST), row.exportEnabled);
        EXPECT_FALSE(presenter.IsMenuCommandEnabled(ID_HELP_ABOUT)) << "not a command of it";

        // Copy puts the selected device's details on the clipboard, or nothing at all.
        EXPECT_TRUE(presenter.OnMenuCommand(ID_COPY_DEVICE_DETAILS));
        // The condition also guards the index: selected is -1 in the rows where copy is disabled,
        // and the device is looked up just where it is enabled. The command returns true in either
        // case, as it is one the presenter handles.
        const std::vector<std::string> copied =
            row.copyEnabled
                ? std::vector<std::string>{model::FormatDeviceDetails(row.listed[row.selected])}
                : std::vector<std::string>{};
        EXPECT_EQ(services.clipboard, copied);
    }
    // False tells the caller that the command was not handled.
    EXPECT_FALSE(m_Presenter.OnMenuCommand(ID_HELP_ABOUT));
}

TEST_F(PresenterTest, CopyTheClipboardRefusesSaysWhyAndNothingElse)
{
    // The refusal comes as a bare clause without a full stop; the expected warning shows the
    // presenter putting its own opening before it and the stop after it.
    const struct
    {
        const char* name;
        std::optional<std::string> refusal; // nothing: the clipboard took it
        std::vector<std::string> warnings;
    } rows[] = {
        {"taken", std::nullopt, {}},
        {"busy",
         "another program is using the clipboard. Try again in a moment",
         {"The device details could not be copied: another program is using the clipboard. Try "
          "again in a moment."}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CFakeServices services;
        model::CMainWindowPresenter presenter(std::make_shared<CRecordingWindow>(), {}, services);
        // Copy works here without choosing a line, which relies on the first listed device
        // becoming the selected one.
        presenter.State()->View().ListDevice(FIRST);
        services.clipboardError = row.refusal;
        EXPECT_TRUE(presenter.OnMenuCommand(ID_COPY_DEVICE_DETAILS));
        EXPECT_EQ(services.warnings, row.warnings);
        EXPECT_EQ(services.clipboard.size(), row.refusal ? 0u : 1u);
    }
}

TEST_F(PresenterTest, ExportSavesWhatTheUserSawWhereTheDialogSays)
{
    struct Row
    {
        const char* name;
        std::optional<std::string> answer;           // nothing: the dialog was cancelled
        std::optional<model::WriteError> writeError; // nothing: the file was written
        bool listGrowsWhileAsking;
        int writes;
        std::vector<std::string> warnings;
    };
    // Each warning names the path, the cause in words, the system's own message in brackets and,
    // except for Other, what to do. It ends by saying that a file already there is unchanged. A
    // cancelled dialog gives neither a file nor a warning.
    const Row rows[] = {
        {"saved", "/x/devices.csv", std::nullopt, false, 1, {}},
        {"cancelled: nothing written", std::nullopt, std::nullopt, false, 0, {}},
        {"a device that comes while the dialog is open is not saved",
         "/x/devices.csv",
         std::nullopt,
         true,
         1,
         {}},
        {"a gone folder says where, what and what to do",
         "/x/missing/devices.csv",
         model::WriteError{model::WriteFailure::FolderGone, "No such file or directory"},
         false,
         1,
         {"The device list could not be saved to /x/missing/devices.csv: the folder no longer "
          "exists (No such file or directory). Choose another folder. Any file that was there "
          "is unchanged."}},
        {"a full disk",
         "/x/devices.csv",
         model::WriteError{model::WriteFailure::DiskFull, "No space left on device"},
         false,
         1,
         {"The device list could not be saved to /x/devices.csv: the disk is full (No space "
          "left on device). Free some space, or choose another disk. Any file that was there "
          "is unchanged."}},
        {"no permission",
         "/x/devices.csv",
         model::WriteError{model::WriteFailure::NoPermission, "Permission denied"},
         false,
         1,
         {"The device list could not be saved to /x/devices.csv: you may not write there "
          "(Permission denied). Choose another folder. Any file that was there is unchanged."}},
        {"a read-only disk",
         "/x/devices.csv",
         model::WriteError{model::WriteFailure::ReadOnly, "Read-only file system"},
         false,
         1,
         {"The device list could not be saved to /x/devices.csv: the disk there is read-only "
          "(Read-only file system). Choose another folder. Any file that was there is "
          "unchanged."}},
        {"another cause gives the system's words alone",
         "/x/devices.csv",
         model::WriteError{model::WriteFailure::Other, "Input/output error"},
         false,
         1,
         {"The device list could not be saved to /x/devices.csv: it could not be written "
          "(Input/output error). Any file that was there is unchanged."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CFakeServices services;
        model::CMainWindowPresenter presenter(std::make_shared<CRecordingWindow>(), {}, services);
        presenter.State()->View().ListDevice(FIRST);
        presenter.State()->View().ListDevice(SECOND);
        services.answer = row.answer;
        services.writeError = row.writeError;
        // Runs inside AskSavePath, after the command began. The file must still hold FIRST and
        // SECOND alone, so the presenter has to fix its list before it asks.
        if (row.listGrowsWhileAsking)
            services.whileAsking = [&] { presenter.State()->View().ListDevice(LATE); };

        EXPECT_TRUE(presenter.OnMenuCommand(ID_EXPORT_DEVICE_LIST));

        // Exactly one dialog, also when the write fails: the user is warned and not asked again.
        ASSERT_EQ(services.asked.size(), 1u);
        EXPECT_STREQ(services.asked[0].pszTitle, model::EXPORT_DIALOG_TITLE);
        EXPECT_STREQ(services.asked[0].pszFileName, model::EXPORT_DEFAULT_FILE_NAME);
        EXPECT_STREQ(services.asked[0].pszExtension, model::EXPORT_DEFAULT_EXTENSION);
        // Compares addresses, so the request must refer to the shared table of file types itself;
        // an equal copy would fail.
        EXPECT_EQ(services.asked[0].fileTypes.data(), model::ExportFileTypes().data());
        // Fatal, since the first entry is read below. The rows with one write all have an answer,
        // so *row.answer is valid there.
        ASSERT_EQ(static_cast<int>(services.written.size()), row.writes);
        if (row.writes == 1)
        {
            EXPECT_EQ(services.written[0].first, *row.answer);
            EXPECT_EQ(services.written[0].second, model::FormatDeviceListExport({FIRST, SECOND}));
        }
        EXPECT_EQ(services.warnings, row.warnings);
    }
}

// The settings dialog's rows, shared with the windows' own tests; the order of the writes is
// the outcome's (WindowRulesTest), the flow's part is what it reads, writes and shows.
TEST(SettingsDialogFlowTest, OpeningShowsTheSettingsAsTheyAre)
{
    for (const settingsrows::OpeningRow& row : settingsrows::OPENING_ROWS)
    {
        SCOPED_TRACE(row.name);
        CBroadcastPlan settings = settingsrows::PlanOf(row);
        CFakeSettingsDialog dialog;
        model::CSettingsDialogFlow(settings, dialog).OnInitDialog();
        EXPECT_EQ(dialog.dwAddress, row.dwAddress);
        EXPECT_EQ(dialog.checks[IDC_CUSTOM_BROADCAST_CHECK], row.bCustom);
        EXPECT_EQ(dialog.checks[IDC_STANDARD_BROADCAST_CHECK], row.bStandard);
        // The settings are read again because opening must not change them; a row gives one
        // address for both the field and the plan.
        EXPECT_EQ(settings.GetBroadcastMode(), row.nMode);
        EXPECT_EQ(settings.GetCustomBroadcast(), row.dwAddress);
    }
}

TEST(SettingsDialogFlowTest, ConfigureWritesAcceptedSettingsOrWarnsAndStays)
{
    for (const settingsrows::ConfigureRow& row : settingsrows::CONFIGURE_ROWS)
    {
        SCOPED_TRACE(row.name);
        CBroadcastPlan settings = settingsrows::StartPlan();
        CFakeSettingsDialog dialog;
        model::CSettingsDialogFlow flow(settings, dialog);
        flow.OnInitDialog();
        // Written after OnInitDialog, which fills the controls from the settings and would
        // overwrite them.
        dialog.dwAddress = row.dwTyped;
        dialog.checks[IDC_CUSTOM_BROADCAST_CHECK] = row.bCustom;
        dialog.checks[IDC_STANDARD_BROADCAST_CHECK] = row.bStandard;

        // The result says whether the settings were taken, which is what a window needs to decide
        // between closing and staying open.
        EXPECT_EQ(flow.OnConfigure(), row.bAccepted);

        // The row gives the plan as it should be after the press, for refused input as well as
        // accepted.
        EXPECT_EQ(settings.GetBroadcastMode(), row.nMode);
        EXPECT_EQ(settings.GetCustomBroadcast(), row.dwAddress);
        const std::vector<std::string> warnings =
            row.bAccepted ? std::vector<std::string>{}
                          : std::vector<std::string>{model::INVALID_CONFIGURATION_TEXT};
        EXPECT_EQ(dialog.warnings, warnings);
        // What the user left stays as it was.
        EXPECT_EQ(dialog.checks[IDC_CUSTOM_BROADCAST_CHECK], row.bCustom);
        EXPECT_EQ(dialog.checks[IDC_STANDARD_BROADCAST_CHECK], row.bStandard);
        EXPECT_EQ(dialog.dwAddress, row.dwTyped);
    }
}

TEST_F(PresenterTest, AdvancedRunsTheSettingsDialogOnTheWindowsOwnSettings)
{
    m_Presenter.State()->Plan().SetCustomBroadcast(0x0A0000FF);
    m_Services.pressConfigure = true;
    m_Services.userAction = [](CFakeSettingsDialog& dialog)
    {
        dialog.checks[IDC_CUSTOM_BROADCAST_CHECK] = true;
        dialog.dwAddress = 0x0A4D00C8;
    };

    m_Presenter.OnAdvanced();

    ASSERT_TRUE(m_Services.shownAtOpening);
    EXPECT_EQ(m_Services.shownAtOpening->dwAddress, 0x0A0000FFu);
    EXPECT_FALSE(m_Services.shownAtOpening->checks[IDC_CUSTOM_BROADCAST_CHECK]);
    EXPECT_TRUE(m_Services.shownAtOpening->checks[IDC_STANDARD_BROADCAST_CHECK]);
    EXPECT_EQ(m_Presenter.State()->Plan().GetBroadcastMode(), BROADCAST_BOTH);
    EXPECT_EQ(m_Presenter.State()->Plan().GetCustomBroadcast(), 0x0A4D00C8u);
}

TEST_F(PresenterTest, HandlersThatNeedNoNetworkShowTheirResult)
{
    struct Row
    {
        const char* name;
        void (model::CMainWindowPresenter::*handler)();
        bool listed;
        int id;
        std::string shown;
    };
    // The texts are compared letter for letter, and the two for an empty list differ in the
    // capital of "Available". With nothing listed, the expected result is a message on the status
    // line.
    const Row rows[] = {
        {"double-click with nothing listed", &model::CMainWindowPresenter::OnDblclkDeviceList,
         false, IDC_STATUS, "No Devices available to open"},
        {"Execute with nothing listed", &model::CMainWindowPresenter::OnExecute, false, IDC_STATUS,
         "No Devices Available to locate"},
        {"the user's selection shows its device", &model::CMainWindowPresenter::OnDeviceSelChange,
         true, IDC_IP_ADDRESS, "10.77.0.22"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto window = std::make_shared<CRecordingWindow>();
        CFakeServices services;
        model::CMainWindowPresenter presenter(window, {}, services);
        if (row.listed)
        {
            presenter.State()->View().ListDevice(FIRST);
            presenter.State()->View().ListDevice(SECOND);
            window->UserSelectLine(1);
        }
        (presenter.*row.handler)();
        EXPECT_EQ(window->Text(row.id), row.shown);
    }
}

// Opening starts the search worker: inside the isolated network, on a port of the test's own.
class PresenterOpeningTest : public IsolatedNetworkTest
{
};

TEST_F(PresenterOpeningTest, OpeningPreparesTheWindowAndClosingCutsItOff)
{
    // Port 0 lets the system pick a free port, and the presenter is then given that number, so
    // parallel runs do not meet. The peer is declared first, so it outlives the presenter.
    CUdpPeer peer(0x7F000001, 0);
    auto window = std::make_shared<CRecordingWindow>();
    // Ticked beforehand, otherwise an opening that never touched the box would pass.
    window->SetCheck(1);
    CFakeServices services;
    model::CMainWindowPresenter presenter(
        window, {peer.Port(), [] { return std::vector<std::uint32_t>{0x7F000001}; }}, services);

    presenter.OnInitDialog();

    // One copy of the window's state, so the checks below look at the same moment while the worker
    // runs.
    const CRecordingWindow::State shown = window->Snapshot();
    EXPECT_EQ(shown.check, 0) << "check box 1018 opens unticked";
    EXPECT_EQ(shown.comboEntries, std::vector<std::string>{"Locate"});
    EXPECT_EQ(shown.comboSelection, 0);
    EXPECT_EQ(presenter.Actions()[0].kind, DEVICE_KIND_T5);
    EXPECT_EQ(presenter.Actions()[1].kind, DEVICE_KIND_CORVANE);
    EXPECT_TRUE(presenter.Actions()[0].handler && presenter.Actions()[1].handler);
    EXPECT_TRUE(presenter.State()->Session().IsSearchRunning());
    EXPECT_EQ(presenter.State()->Plan().GetBroadcastMode(), BROADCAST_STANDARD);
    EXPECT_FALSE(presenter.State()->IsWindowClosed());

    presenter.OnClose();
    presenter.OnClose(); // OK after Cancel, or the window's going after either: nothing more
    EXPECT_TRUE(presenter.State()->IsWindowClosed());
    // The search worker wakes from its reply wait at the close and ends.
    EXPECT_TRUE(presenter.State()->Workers().WaitForAll(std::chrono::seconds(5)));
}
} // namespace

namespace
{
// A selected marked line's words outlast the search's next cycle, until the user does something
// else or a failure takes the status line.
TEST_F(PresenterTest, SelectedLineWordsOutlastTheCycleText)
{
    struct Row
    {
        const char* name;
        std::function<void(model::CMainWindowPresenter&, CSearchEvents&)> then;
        std::string status;
    };
    // The status text for a device that shares its address; UNIT_A and UNIT_B are the two on
    // 10.77.0.50.
    const std::string words = "10.77.0.50 is used by 02:00:00:00:00:02 and 02:00:00:00:00:01: "
                              "give one of them another address on its web page, with the other "
                              "one unplugged";
    // The last two rows expect the ordinary cycle text, since once the words are given up the next
    // cycle may write over them. For the failure row that means its own message is already gone
    // when the status is read.
    const Row rows[] = {
        {"the next cycle keeps them", [](auto&, auto&) {}, words},
        {"copying the details lets go",
         [](model::CMainWindowPresenter& presenter, CSearchEvents&)
         { presenter.OnMenuCommand(ID_COPY_DEVICE_DETAILS); },
         "Searching Network for Devices..."},
        {"a failure overwrites them",
         [](model::CMainWindowPresenter&, CSearchEvents& events) { events.OnNetworkPause(); },
         "Searching Network for Devices..."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto window = std::make_shared<CRecordingWindow>();
        CFakeServices services;
        model::CMainWindowPresenter presenter(window, {}, services);
        presenter.State()->View().ListDevice(UNIT_A);
        presenter.State()->View().ListDevice(UNIT_B);
        const auto events = presenter.State()->View().SearchEvents();
        window->UserSelectLine(1);
        presenter.OnDeviceSelChange();
        // Fatal: if the words never appeared, the rest would prove nothing about keeping them.
        ASSERT_EQ(window->Text(IDC_STATUS), words);
        row.then(presenter, *events);
        SearchCycleReport report;
        report.sent = true;
        // The start of a cycle in order: begun, then request sent, with sent set. When nothing
        // holds the status line, this leaves the searching text there.
        events->OnCycleBegan(report);
        events->OnRequestSent(report);
        EXPECT_EQ(window->Text(IDC_STATUS), row.status);
    }
}
} // namespace
