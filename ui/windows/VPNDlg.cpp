#include "ui/windows/VPNDlg.h"

#include "model/ResourceIds.h"
#include "ui/windows/TextConversion.h"

CVPNDlg::CVPNDlg(CBroadcastPlan* plan)
    : CTemplateDialog(model::VPNDialogTemplate()), m_Flow(*plan, *this)
{
}

void CVPNDlg::DoDataExchange()
{
    m_AddressCtrl = GetDlgItem(IDC_VPN_ADDRESS);
}

BOOL CVPNDlg::OnInitDialog()
{
    DoDataExchange();
    m_Flow.OnInitDialog();
    // The focus goes to the first tab stop, the Configure button.
    return TRUE;
}

void CVPNDlg::OnOK()
{
    if (m_Flow.OnConfigure())
        CTemplateDialog::OnOK();
}

std::uint32_t CVPNDlg::GetAddress()
{
    DWORD address = 0;
    ::SendMessageW(m_AddressCtrl, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return address;
}

void CVPNDlg::SetAddress(std::uint32_t address)
{
    // The address control takes the address as one number, first field most significant.
    ::SendMessageW(m_AddressCtrl, IPM_SETADDRESS, 0, static_cast<LPARAM>(address));
}

bool CVPNDlg::GetCheck(int id)
{
    return ::SendMessageW(GetDlgItem(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CVPNDlg::SetCheck(int id, bool checked)
{
    ::SendMessageW(GetDlgItem(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CVPNDlg::ShowWarning(const std::string& text)
{
    CTemplateDialog::ShowWarning(m_hWnd, WidenUtf8(text));
}
