#pragma once

#include "ui/qt/TemplateDialog.h"

#include <cstdint>

class CBroadcastPlan;
class CIPAddressCtrl;
class QCheckBox;

// The Advanced Search and VPN Settings dialog (template 129): the custom broadcast address
// and which broadcasts the search sends. It changes the main window's settings only when
// Configure is accepted; Esc and the close box change nothing.
class CVPNDlg : public CTemplateDialog
{
    Q_OBJECT

public:
    // `mainDlg` is the main window's settings; `parent` owns the dialog on screen.
    CVPNDlg(CBroadcastPlan* mainDlg, QWidget* parent);

    CIPAddressCtrl* AddressCtrl() const { return m_AddressCtrl; }
    QCheckBox* CustomBroadcastCheck() const { return m_CustomBroadcastCheck; }
    QCheckBox* StandardBroadcastCheck() const { return m_StandardBroadcastCheck; }

protected:
    bool OnInitDialog() override;
    // Configure.
    void OnOK() override;

private:
    void DoDataExchange();

    // Every later step reaches the main window's settings through this.
    CBroadcastPlan* const m_pMainDlg;

    std::uint32_t m_dwAddress = 0;
    QCheckBox* m_CustomBroadcastCheck = nullptr;
    CIPAddressCtrl* m_AddressCtrl = nullptr;
    QCheckBox* m_StandardBroadcastCheck = nullptr;
};
