#pragma once

#include "ui/windows/TemplateDialog.h"

#include <cstdint>

class CBroadcastPlan;

// The Advanced Search and VPN Settings dialog (template 129): the custom broadcast address in
// the system's IPv4 address control, and which broadcasts the search sends. It changes the
// main window's settings only when Configure is accepted; Esc and the close box change nothing.
class CVPNDlg : public CTemplateDialog
{
public:
    explicit CVPNDlg(CBroadcastPlan* mainDlg);

protected:
    BOOL OnInitDialog() override;
    // Configure.
    void OnOK() override;

private:
    void DoDataExchange();

    // Every later step reaches the main window's settings through this.
    CBroadcastPlan* const m_pMainDlg;

    std::uint32_t m_dwAddress = 0;
    HWND m_CustomBroadcastCheck = nullptr;
    HWND m_AddressCtrl = nullptr;
    HWND m_StandardBroadcastCheck = nullptr;
};
