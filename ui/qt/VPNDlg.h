#pragma once

#include "model/SettingsDialogFlow.h"
#include "ui/qt/TemplateDialog.h"

class CIPAddressCtrl;
class QCheckBox;

// The Advanced Search and VPN Settings dialog (template 129): the custom broadcast address
// and which broadcasts the search sends. It renders the model's settings flow, which changes
// the main window's settings only when Configure is accepted; Esc and the close box change
// nothing.
class CVPNDlg : public CTemplateDialog, private model::CSettingsDialogControls
{
    Q_OBJECT

public:
    // `plan` is the main window's broadcast plan, which Configure writes; `parent` owns the
    // dialog on screen.
    CVPNDlg(CBroadcastPlan* plan, QWidget* parent);

    CIPAddressCtrl* AddressCtrl() const { return m_AddressCtrl; }
    QCheckBox* CustomBroadcastCheck() const { return m_CustomBroadcastCheck; }
    QCheckBox* StandardBroadcastCheck() const { return m_StandardBroadcastCheck; }

protected:
    bool OnInitDialog() override;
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
    QCheckBox* m_CustomBroadcastCheck = nullptr;
    CIPAddressCtrl* m_AddressCtrl = nullptr;
    QCheckBox* m_StandardBroadcastCheck = nullptr;
};
