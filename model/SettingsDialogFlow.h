#pragma once

#include "search/BroadcastPlan.h"

#include <cstdint>
#include <string>

namespace model
{
// The settings dialog's controls as its flow uses them; each toolkit's dialog implements them.
class CSettingsDialogControls
{
public:
    virtual ~CSettingsDialogControls() = default;

    // Address control 1015 as one number, first field most significant; a blank field reads
    // as 0.
    virtual std::uint32_t GetAddress() = 0;
    virtual void SetAddress(std::uint32_t address) = 0;
    // Check boxes 1016 and 1017.
    virtual bool GetCheck(int id) = 0;
    virtual void SetCheck(int id, bool checked) = 0;
    // A warning box over the dialog, captioned with the program's name, with an OK button;
    // returns when it is dismissed.
    virtual void ShowWarning(const std::string& text) = 0;
};

// The settings dialog's opening and its Configure, the same in every window.
class CSettingsDialogFlow
{
public:
    // `settings`: the main window's broadcast plan, which Configure writes.
    CSettingsDialogFlow(CBroadcastPlan& settings, CSettingsDialogControls& dialog);

    // Shows the settings as they are now.
    void OnInitDialog();
    // True: accepted and written, the dialog closes. False: refused with the warning, and the
    // dialog stays open as the user left it.
    bool OnConfigure();

private:
    CBroadcastPlan& m_Settings;
    CSettingsDialogControls& m_Dialog;
    // The address read from control 1015 when Configure is pressed.
    std::uint32_t m_dwAddress = 0;
};
} // namespace model
