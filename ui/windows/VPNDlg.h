#pragma once

#include "model/SettingsDialogFlow.h"
#include "ui/windows/TemplateDialog.h"

// The Advanced Search and VPN Settings dialog (template 129): the custom broadcast address in
// the system's IPv4 address control, and which broadcasts the search sends. It renders the
// model's settings flow, which changes the main window's settings only when Configure is
// accepted; Esc and the close box change nothing.
class CVPNDlg : public CTemplateDialog, private model::CSettingsDialogControls
{
public:
    // `plan` is the main window's broadcast plan, which Configure writes.
    explicit CVPNDlg(CBroadcastPlan* plan);

protected:
    BOOL OnInitDialog() override;
    // Configure.
    void OnOK() override;

private:
    void DoDataExchange();

    std::uint32_t GetAddress() override;
    void SetAddress(std::uint32_t address) override;
    bool GetCheck(int id) override;
    void SetCheck(int id, bool checked) override;
    void ShowWarning(const std::string& text) override;

    model::CSettingsDialogFlow m_Flow;
    HWND m_AddressCtrl = nullptr; // the check boxes are read by their ids
};
