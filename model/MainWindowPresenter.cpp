#include "model/MainWindowPresenter.h"

#include "actions/SelectedDevice.h"
#include "model/DeviceFormats.h"
#include "model/DeviceListMenu.h"
#include "model/ResourceIds.h"
#include "model/WindowServices.h"
#include "search/ControlIds.h"

namespace model
{
CMainWindowPresenter::CMainWindowPresenter(std::shared_ptr<CWindowOperations> window,
                                           const Network& network, CWindowServices& services)
    : m_Services(services), m_pState(CParvexState::Create(std::move(window), network.hostAddresses,
                                                          network.nDiscoveryPort))
{
}

CMainWindowPresenter::~CMainWindowPresenter()
{
    OnClose();
}

void CMainWindowPresenter::OnInitDialog()
{
    m_pState->Window().SetCheck(0); // check box 1018 opens unticked
    // Sets the shared values and starts the first search worker.
    m_pState->OnInitDialog();
    actions::PrepareActions(m_pState.get(), m_Actions);
}

void CMainWindowPresenter::OnSearchButtonClicked()
{
    BeginAction();
    m_pState->Session().OnSearchButtonClicked();
}

void CMainWindowPresenter::OnDeviceSelChange()
{
    m_pState->View().NoteUserAction();
    m_pState->View().OnDeviceSelChange();
}

void CMainWindowPresenter::OnDblclkDeviceList()
{
    BeginAction();
    actions::OnDblclkDeviceList(m_pState.get());
}

void CMainWindowPresenter::OnExecute()
{
    BeginAction();
    actions::OnExecute(m_pState.get(), m_Actions);
}

void CMainWindowPresenter::OnAdvanced()
{
    BeginAction();
    m_Services.RunSettingsDialog(m_pState->Plan());
}

void CMainWindowPresenter::OnResetDevice()
{
    BeginAction();
    actions::OnResetDevice(m_pState.get());
}

void CMainWindowPresenter::OnClose()
{
    if (m_bClosed)
        return;
    m_bClosed = true;
    // From here on no call reaches the window, a worker waiting for one wakes up, and the
    // close signal ends pauses and tells workers to go.
    m_pState->Close();
}

bool CMainWindowPresenter::IsMenuCommandEnabled(int command)
{
    if (command == ID_COPY_DEVICE_DETAILS)
        return m_pState->Window().GetSelectedDeviceLine() >= 0;
    if (command == ID_EXPORT_DEVICE_LIST)
        return !m_pState->DeviceList().Empty();
    return false;
}

bool CMainWindowPresenter::OnMenuCommand(int command)
{
    if (command == ID_COPY_DEVICE_DETAILS)
        OnCopyDeviceDetails();
    else if (command == ID_EXPORT_DEVICE_LIST)
        OnExportDeviceList();
    else
        return false;
    return true;
}

void CMainWindowPresenter::OnCopyDeviceDetails()
{
    BeginAction();
    // The device of the selected line, by its address and MAC text, copied as it is listed.
    const std::optional<DeviceIdentity> selected = TakeSelectedDevice(m_pState.get());
    Device_Description device;
    if (!selected)
        return;
    if (!m_pState->DeviceList().CopyDevice(*selected, device))
    {
        m_pState->Window().SetDlgItemText(IDC_STATUS, SELECTED_DEVICE_GONE);
        return;
    }
    if (const auto reason = m_Services.SetClipboardText(FormatDeviceDetails(device)))
        m_Services.ShowWarning(CopyErrorText(*reason));
}

void CMainWindowPresenter::OnExportDeviceList()
{
    BeginAction();
    // The copy is taken before the dialog opens: the list the user saw is the one saved.
    const auto devices = m_pState->DeviceList().Snapshot();
    const auto path = m_Services.AskSavePath(ExportSaveDialog());
    if (!path)
        return;
    if (const auto error = m_Services.WriteWholeFile(*path, FormatDeviceListExport(devices)))
        m_Services.ShowWarning(ExportErrorText(*path, *error));
}

void CMainWindowPresenter::BeginAction()
{
    // The status line is the action's now: the search's cycle text may take it again.
    m_pState->View().ReleaseStatusWords();
    m_pState->View().NoteUserAction();
}

std::string ExportErrorText(const std::string& path, const WriteError& error)
{
    struct Words
    {
        WriteFailure kind;
        const char* cause;
        const char* advice;
    };
    static constexpr Words WORDS[] = {
        {WriteFailure::DiskFull, "the disk is full", " Free some space, or choose another disk."},
        {WriteFailure::NoPermission, "you may not write there", " Choose another folder."},
        {WriteFailure::ReadOnly, "the disk there is read-only", " Choose another folder."},
        {WriteFailure::FolderGone, "the folder no longer exists", " Choose another folder."},
    };
    Words words{WriteFailure::Other, "it could not be written", ""};
    for (const Words& known : WORDS)
        if (known.kind == error.kind)
            words = known;
    std::string text = "The device list could not be saved to " + path + ": " + words.cause;
    if (!error.detail.empty())
        text += " (" + error.detail + ")";
    return text + "." + words.advice + " Any file that was there is unchanged.";
}

std::string CopyErrorText(const std::string& reason)
{
    return "The device details could not be copied: " + reason + ".";
}

} // namespace model
