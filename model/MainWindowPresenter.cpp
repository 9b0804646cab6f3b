#include "model/MainWindowPresenter.h"

#include "model/DeviceFormats.h"
#include "model/DeviceListMenu.h"
#include "model/ResourceIds.h"
#include "model/WindowServices.h"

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
    m_pState->View().NoteUserAction();
    m_pState->Session().OnSearchButtonClicked();
}

void CMainWindowPresenter::OnDeviceSelChange()
{
    m_pState->View().NoteUserAction();
    m_pState->View().OnDeviceSelChange();
}

void CMainWindowPresenter::OnDblclkDeviceList()
{
    m_pState->View().NoteUserAction();
    actions::OnDblclkDeviceList(m_pState.get());
}

void CMainWindowPresenter::OnExecute()
{
    m_pState->View().NoteUserAction();
    actions::OnExecute(m_pState.get(), m_Actions);
}

void CMainWindowPresenter::OnAdvanced()
{
    m_pState->View().NoteUserAction();
    m_Services.RunSettingsDialog(m_pState->Plan());
}

void CMainWindowPresenter::OnResetDevice()
{
    m_pState->View().NoteUserAction();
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
    m_pState->View().NoteUserAction();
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
    Device_Description device;
    if (m_pState->DeviceList().CopyEntry(m_pState->Window().GetSelectedDeviceLine(), device))
        m_Services.SetClipboardText(FormatDeviceDetails(device));
}

void CMainWindowPresenter::OnExportDeviceList()
{
    // The copy is taken before the dialog opens: the list the user saw is the one saved.
    const auto devices = m_pState->DeviceList().Snapshot();
    const auto path = m_Services.AskSavePath(ExportSaveDialog());
    if (!path)
        return;
    if (const auto reason = m_Services.WriteWholeFile(*path, FormatDeviceListExport(devices)))
        m_Services.ShowWarning(ExportErrorText(*path, *reason));
}

std::string ExportErrorText(const std::string& path, const std::string& reason)
{
    return "The device list could not be saved to " + path + ": " + reason;
}

} // namespace model
