/*
 * Connects the dialog's controls to the settings flow, which reaches them through the private
 * control functions below. The constructor looks three of them up once the base has created them;
 * the flow then runs on init and decides on Configure whether the dialog may close.
 */
#include "ui/qt/VPNDlg.h"

#include "model/ResourceIds.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ProgramHelp.h"

#include <QCheckBox>

CVPNDlg::CVPNDlg(CBroadcastPlan* plan, QWidget* parent)
    : CTemplateDialog(model::VPNDialogTemplate(), parent), m_Flow(*plan, *this)
{
    DoDataExchange();
}

void CVPNDlg::DoDataExchange()
{
    m_CustomBroadcastCheck = Item<QCheckBox>(IDC_CUSTOM_BROADCAST_CHECK);
    m_AddressCtrl = Item<CIPAddressCtrl>(IDC_VPN_ADDRESS);
    m_StandardBroadcastCheck = Item<QCheckBox>(IDC_STANDARD_BROADCAST_CHECK);
}

bool CVPNDlg::OnInitDialog()
{
    m_Flow.OnInitDialog();
    // The focus goes to the first tab stop, the Configure button.
    return true;
}

void CVPNDlg::OnOK()
{
    if (m_Flow.OnConfigure())
        CTemplateDialog::OnOK();
}

std::uint32_t CVPNDlg::GetAddress()
{
    std::uint32_t address = 0;
    m_AddressCtrl->GetAddress(address);
    return address;
}

void CVPNDlg::SetAddress(std::uint32_t address)
{
    m_AddressCtrl->SetAddress(address);
}

bool CVPNDlg::GetCheck(int id)
{
    // `id` must name a check box of the template, since Item gives nullptr for any other control.
    return Item<QCheckBox>(id)->isChecked();
}

void CVPNDlg::SetCheck(int id, bool checked)
{
    Item<QCheckBox>(id)->setChecked(checked);
}

void CVPNDlg::ShowWarning(const std::string& text)
{
    ::ShowWarning(this, QString::fromStdString(text));
}
