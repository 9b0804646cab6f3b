#pragma once

#include <cstdint>

namespace model
{
// What the settings dialog's Configure does with the two check boxes and the address field.
// Both windows carry out the same outcome; the order of the writes matters (address first).
struct SettingsOutcome
{
    bool bAccepted = false;      // false: the message box, and the dialog stays open
    bool bSetAddress = false;    // write dwAddress before the mode
    std::uint32_t dwAddress = 0; // the address field's value (blank fields read as 0)
    std::int32_t nMode = 0;      // the broadcast mode to write when accepted
};

SettingsOutcome DecideSettingsOutcome(bool bCustomChecked, bool bStandardChecked,
                                      std::uint32_t dwAddress);

// Carries an accepted outcome out on the broadcast settings (the main window's CBroadcastPlan):
// the address before the mode, so that a worker that reads the new mode finds the new address.
template <class BroadcastSettings>
void ApplySettingsOutcome(const SettingsOutcome& outcome, BroadcastSettings& settings)
{
    if (!outcome.bAccepted)
        return;
    if (outcome.bSetAddress)
        settings.SetCustomBroadcast(outcome.dwAddress);
    settings.SetBroadcastMode(outcome.nMode);
}

// The check boxes as the dialog opens for a broadcast mode.
bool IsCustomChecked(std::int32_t mode);
bool IsStandardChecked(std::int32_t mode);

constexpr const char* INVALID_CONFIGURATION_TEXT =
    "Invalid Configuration - Must select at least one Broadcast method";
} // namespace model
