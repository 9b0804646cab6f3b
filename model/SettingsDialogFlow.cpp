/*
 * Copies the broadcast plan into the dialog when it opens, and on Configure reads the controls
 * back, has the combination judged and writes it to the plan only if accepted.
 */
#include "model/SettingsDialogFlow.h"

#include "model/ResourceIds.h"
#include "model/SettingsOutcome.h"

namespace model
{
CSettingsDialogFlow::CSettingsDialogFlow(CBroadcastPlan& settings, CSettingsDialogControls& dialog)
    : m_Settings(settings), m_Dialog(dialog)
{
}

void CSettingsDialogFlow::OnInitDialog()
{
    m_Dialog.SetAddress(m_Settings.GetCustomBroadcast());
    // One mode number holds both check boxes' states.
    const std::int32_t mode = m_Settings.GetBroadcastMode();
    m_Dialog.SetCheck(IDC_CUSTOM_BROADCAST_CHECK, IsCustomChecked(mode));
    m_Dialog.SetCheck(IDC_STANDARD_BROADCAST_CHECK, IsStandardChecked(mode));
}

// With fields 192, 168, blank and 255 the address reads as 0xC0A800FF.
bool CSettingsDialogFlow::OnConfigure()
{
    // The count of filled fields does not matter: a blank field is an intended 0.
    m_dwAddress = m_Dialog.GetAddress();
    const SettingsOutcome outcome =
        DecideSettingsOutcome(m_Dialog.GetCheck(IDC_CUSTOM_BROADCAST_CHECK),
                              m_Dialog.GetCheck(IDC_STANDARD_BROADCAST_CHECK), m_dwAddress);
    // Returns before anything is written, so a refusal leaves the plan as it was.
    if (!outcome.bAccepted)
    {
        m_Dialog.ShowWarning(INVALID_CONFIGURATION_TEXT);
        return false;
    }
    ApplySettingsOutcome(outcome, m_Settings);
    return true;
}
} // namespace model
