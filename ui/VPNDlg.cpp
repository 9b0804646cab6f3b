#include "ui/VPNDlg.h"

#include "search/BroadcastTargets.h"
#include "ui/BroadcastSettings.h"
#include "ui/IPAddressCtrl.h"
#include "ui/ProgramHelp.h"
#include "ui/ResourceIds.h"

#include <QCheckBox>
#include <QMessageBox>

CBroadcastSettings* CVPNDlg::s_pMainDlg = nullptr;

CVPNDlg::CVPNDlg(CBroadcastSettings* mainDlg, QWidget* parent)
    : CTemplateDialog(VPNDialogTemplate(), parent)
{
    s_pMainDlg = mainDlg;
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
    m_AddressCtrl->SetAddress(s_pMainDlg->GetCustomBroadcast());
    const std::int32_t mode = s_pMainDlg->GetBroadcastMode();
    m_CustomBroadcastCheck->setChecked(mode == BROADCAST_CUSTOM || mode == BROADCAST_BOTH);
    m_StandardBroadcastCheck->setChecked(mode == BROADCAST_STANDARD || mode == BROADCAST_BOTH);
    // The focus goes to the first tab stop, the Configure button.
    return true;
}

void CVPNDlg::OnOK()
{
    std::int32_t mode = BROADCAST_STANDARD;
    bool bChosen = false;
    if (m_CustomBroadcastCheck->isChecked())
    {
        mode = BROADCAST_CUSTOM;
        // The count of filled fields does not matter: a blank field is an intended 0.
        m_AddressCtrl->GetAddress(m_dwAddress);
        // Before the mode: a worker that reads the new mode must find the new address.
        s_pMainDlg->SetCustomBroadcast(m_dwAddress);
        bChosen = true;
    }
    if (m_StandardBroadcastCheck->isChecked())
    {
        if (mode == BROADCAST_CUSTOM)
            mode = BROADCAST_BOTH;
        bChosen = true;
    }
    if (bChosen)
    {
        s_pMainDlg->SetBroadcastMode(mode);
        CTemplateDialog::OnOK();
        return;
    }
    QMessageBox box(QMessageBox::Warning, ApplicationName(),
                    QString::fromLatin1(INVALID_CONFIGURATION_TEXT), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
