#include "ui/windows/VPNDlg.h"

#include "model/ResourceIds.h"
#include "model/SettingsOutcome.h"
#include "search/BroadcastPlan.h"
#include "ui/windows/TextConversion.h"

CVPNDlg::CVPNDlg(CBroadcastPlan* mainDlg)
    : CTemplateDialog(model::VPNDialogTemplate()), m_pMainDlg(mainDlg)
{
}

void CVPNDlg::DoDataExchange()
{
    m_CustomBroadcastCheck = GetDlgItem(IDC_CUSTOM_BROADCAST_CHECK);
    m_AddressCtrl = GetDlgItem(IDC_VPN_ADDRESS);
    m_StandardBroadcastCheck = GetDlgItem(IDC_STANDARD_BROADCAST_CHECK);
}

BOOL CVPNDlg::OnInitDialog()
{
    DoDataExchange();
    // The address control takes the address as one number, first field most significant.
    ::SendMessageW(m_AddressCtrl, IPM_SETADDRESS, 0,
                   static_cast<LPARAM>(m_pMainDlg->GetCustomBroadcast()));
    const std::int32_t mode = m_pMainDlg->GetBroadcastMode();
    ::SendMessageW(m_CustomBroadcastCheck, BM_SETCHECK,
                   model::IsCustomChecked(mode) ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(m_StandardBroadcastCheck, BM_SETCHECK,
                   model::IsStandardChecked(mode) ? BST_CHECKED : BST_UNCHECKED, 0);
    // The focus goes to the first tab stop, the Configure button.
    return TRUE;
}

void CVPNDlg::OnOK()
{
    DWORD address = 0;
    // The count of filled fields does not matter: a blank field is an intended 0.
    ::SendMessageW(m_AddressCtrl, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    m_dwAddress = address;
    const bool custom = ::SendMessageW(m_CustomBroadcastCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool standard =
        ::SendMessageW(m_StandardBroadcastCheck, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const model::SettingsOutcome outcome =
        model::DecideSettingsOutcome(custom, standard, m_dwAddress);
    if (outcome.bAccepted)
    {
        model::ApplySettingsOutcome(outcome, *m_pMainDlg);
        CTemplateDialog::OnOK();
        return;
    }
    ::MessageBoxW(m_hWnd, WidenLatin1(model::INVALID_CONFIGURATION_TEXT).c_str(),
                  ApplicationName().c_str(), MB_OK | MB_ICONEXCLAMATION);
}
