#include "ui/qt/VPNDlg.h"

#include "model/ResourceIds.h"
#include "model/SettingsOutcome.h"
#include "search/BroadcastPlan.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ProgramHelp.h"

#include <QCheckBox>
#include <QMessageBox>

CVPNDlg::CVPNDlg(CBroadcastPlan* mainDlg, QWidget* parent)
    : CTemplateDialog(model::VPNDialogTemplate(), parent), m_pMainDlg(mainDlg)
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
    m_AddressCtrl->SetAddress(m_pMainDlg->GetCustomBroadcast());
    const std::int32_t mode = m_pMainDlg->GetBroadcastMode();
    m_CustomBroadcastCheck->setChecked(model::IsCustomChecked(mode));
    m_StandardBroadcastCheck->setChecked(model::IsStandardChecked(mode));
    // The focus goes to the first tab stop, the Configure button.
    return true;
}

void CVPNDlg::OnOK()
{
    std::uint32_t dwAddress = 0;
    // The count of filled fields does not matter: a blank field is an intended 0.
    m_AddressCtrl->GetAddress(dwAddress);
    const model::SettingsOutcome outcome = model::DecideSettingsOutcome(
        m_CustomBroadcastCheck->isChecked(), m_StandardBroadcastCheck->isChecked(), dwAddress);
    if (outcome.bAccepted)
    {
        model::ApplySettingsOutcome(outcome, *m_pMainDlg);
        CTemplateDialog::OnOK();
        return;
    }
    QMessageBox box(QMessageBox::Warning, ApplicationName(),
                    QString::fromLatin1(model::INVALID_CONFIGURATION_TEXT), QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
