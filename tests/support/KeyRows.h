#pragma once

// Enter, Esc and F1, alone and with Shift, Ctrl and Alt, in each of the program's dialogs: one
// table that the window model's test checks against the key rules and that each window's key
// test plays with real key events.

#include "model/DialogTemplates.h"
#include "model/KeyRules.h"
#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "support/NamedRows.h"

#include <span>

namespace keyrows
{
using ::PrintTo;

struct KeyRow
{
    const char* name;
    int nDialog;  // IDD_PARVEX_DIALOG, IDD_VPN_DIALOG or IDD_ABOUTBOX
    int nFocusId; // the control with the focus when the key goes down
    model::PressedKey key;
    bool bKeypad; // Enter on the keypad rather than Return
    model::KeyModifiers modifiers;
    model::KeyAction expected;
};

// What a user sees after the key, in these dialogs.
enum class KeyOutcome
{
    ClosesAccepted, // the OK command, or a click of the dialog's OK button (Configure, OK)
    ClosesRejected, // Esc, like the close box
    ButtonClicked,  // the focused button's own command ran and the dialog stays
    HelpShown,      // the help box over the dialog, which stays
    Nothing,        // the dialog stays as it was
};

constexpr model::KeyModifiers NONE{};
constexpr model::KeyModifiers SHIFT{true, false, false};
constexpr model::KeyModifiers CTRL{false, true, false};
constexpr model::KeyModifiers ALT{false, false, true};
constexpr model::KeyModifiers CTRL_SHIFT{true, true, false};

constexpr int MAIN = IDD_PARVEX_DIALOG;
constexpr int SETTINGS = IDD_VPN_DIALOG;
constexpr int ABOUT = IDD_ABOUTBOX;

using model::KeyAction;
using model::PressedKey;

inline constexpr KeyRow KEY_ROWS[] = {
    // The main window has no default button: Enter anywhere but on a push button is OK.
    {"MainEnterInTheListCloses", MAIN, IDC_DEVICE_LIST, PressedKey::Return, false, NONE,
     KeyAction::OkCommand},
    {"MainKeypadEnterInTheListCloses", MAIN, IDC_DEVICE_LIST, PressedKey::Return, true, NONE,
     KeyAction::OkCommand},
    {"MainShiftEnterInTheListCloses", MAIN, IDC_DEVICE_LIST, PressedKey::Return, false, SHIFT,
     KeyAction::OkCommand},
    {"MainEnterInTheMacEditCloses", MAIN, IDC_RESET_MAC, PressedKey::Return, false, NONE,
     KeyAction::OkCommand},
    {"MainCtrlEnterInTheMacEditCloses", MAIN, IDC_RESET_MAC, PressedKey::Return, false, CTRL,
     KeyAction::OkCommand},
    {"MainEnterOnTheClosedDropDownCloses", MAIN, IDC_ACTION_COMBO, PressedKey::Return, false, NONE,
     KeyAction::OkCommand},
    {"MainEnterOnTheCheckBoxCloses", MAIN, IDC_NEW_WINDOW, PressedKey::Return, false, NONE,
     KeyAction::OkCommand},
    {"MainCtrlShiftKeypadEnterOnTheCheckBoxCloses", MAIN, IDC_NEW_WINDOW, PressedKey::Return, true,
     CTRL_SHIFT, KeyAction::OkCommand},
    {"MainEnterInAReadOnlyFieldCloses", MAIN, IDC_STATUS, PressedKey::Return, false, NONE,
     KeyAction::OkCommand},
    {"MainEnterOnStopSearchClicksIt", MAIN, IDC_SEARCH_BUTTON, PressedKey::Return, false, NONE,
     KeyAction::ClickFocusedButton},
    {"MainShiftEnterOnStopSearchClicksIt", MAIN, IDC_SEARCH_BUTTON, PressedKey::Return, false,
     SHIFT, KeyAction::ClickFocusedButton},
    {"MainEnterOnResetDeviceClicksIt", MAIN, IDC_RESET_BUTTON, PressedKey::Return, false, NONE,
     KeyAction::ClickFocusedButton},
    {"MainEscInTheListCloses", MAIN, IDC_DEVICE_LIST, PressedKey::Escape, false, NONE,
     KeyAction::CancelCommand},
    {"MainShiftEscInTheListCloses", MAIN, IDC_DEVICE_LIST, PressedKey::Escape, false, SHIFT,
     KeyAction::CancelCommand},
    {"MainEscInTheMacEditCloses", MAIN, IDC_RESET_MAC, PressedKey::Escape, false, NONE,
     KeyAction::CancelCommand},
    {"MainEscOnAPushButtonCloses", MAIN, IDC_SEARCH_BUTTON, PressedKey::Escape, false, NONE,
     KeyAction::CancelCommand},
    {"MainCtrlEscOnAPushButtonCloses", MAIN, IDC_RESET_BUTTON, PressedKey::Escape, false, CTRL,
     KeyAction::CancelCommand},
    {"MainAltEnterIsNoDialogKey", MAIN, IDC_DEVICE_LIST, PressedKey::Return, false, ALT,
     KeyAction::PassOn},
    {"MainAltEscIsNoDialogKey", MAIN, IDC_RESET_MAC, PressedKey::Escape, false, ALT,
     KeyAction::PassOn},
    {"MainF1ShowsHelp", MAIN, IDC_DEVICE_LIST, PressedKey::F1, false, NONE, KeyAction::ShowHelp},
    {"MainShiftF1IsNotHelp", MAIN, IDC_DEVICE_LIST, PressedKey::F1, false, SHIFT,
     KeyAction::PassOn},
    {"MainCtrlF1IsNotHelp", MAIN, IDC_DEVICE_LIST, PressedKey::F1, false, CTRL, KeyAction::PassOn},
    {"MainAltF1IsNotHelp", MAIN, IDC_DEVICE_LIST, PressedKey::F1, false, ALT, KeyAction::PassOn},

    // The settings dialog: Configure is a plain push button, so Enter elsewhere is OK, which
    // runs Configure.
    {"SettingsEnterOnTheCustomCheckBoxRunsConfigure", SETTINGS, IDC_CUSTOM_BROADCAST_CHECK,
     PressedKey::Return, false, NONE, KeyAction::OkCommand},
    {"SettingsShiftEnterOnTheStandardCheckBoxRunsConfigure", SETTINGS, IDC_STANDARD_BROADCAST_CHECK,
     PressedKey::Return, false, SHIFT, KeyAction::OkCommand},
    {"SettingsKeypadEnterInTheAddressRunsConfigure", SETTINGS, IDC_VPN_ADDRESS, PressedKey::Return,
     true, NONE, KeyAction::OkCommand},
    {"SettingsEnterOnConfigureClicksIt", SETTINGS, IDOK, PressedKey::Return, false, NONE,
     KeyAction::ClickFocusedButton},
    {"SettingsEscOnACheckBoxCancels", SETTINGS, IDC_CUSTOM_BROADCAST_CHECK, PressedKey::Escape,
     false, NONE, KeyAction::CancelCommand},
    {"SettingsCtrlEscInTheAddressCancels", SETTINGS, IDC_VPN_ADDRESS, PressedKey::Escape, false,
     CTRL, KeyAction::CancelCommand},
    {"SettingsEscOnConfigureCancels", SETTINGS, IDOK, PressedKey::Escape, false, NONE,
     KeyAction::CancelCommand},
    {"SettingsAltEnterIsNoDialogKey", SETTINGS, IDC_CUSTOM_BROADCAST_CHECK, PressedKey::Return,
     false, ALT, KeyAction::PassOn},
    {"SettingsF1ShowsHelp", SETTINGS, IDOK, PressedKey::F1, false, NONE, KeyAction::ShowHelp},

    // The About box: OK is its default button and has the focus.
    {"AboutEnterClicksOk", ABOUT, IDOK, PressedKey::Return, false, NONE,
     KeyAction::ClickFocusedButton},
    {"AboutCtrlEnterClicksOk", ABOUT, IDOK, PressedKey::Return, false, CTRL,
     KeyAction::ClickFocusedButton},
    {"AboutShiftEscClosesIt", ABOUT, IDOK, PressedKey::Escape, false, SHIFT,
     KeyAction::CancelCommand},
    {"AboutAltEscIsNoDialogKey", ABOUT, IDOK, PressedKey::Escape, false, ALT, KeyAction::PassOn},
    {"AboutF1ShowsHelp", ABOUT, IDOK, PressedKey::F1, false, NONE, KeyAction::ShowHelp},
};

inline const model::DialogTemplate& TemplateOf(int dialog)
{
    return dialog == ABOUT      ? model::AboutDialogTemplate()
           : dialog == SETTINGS ? model::VPNDialogTemplate()
                                : model::MainDialogTemplate();
}

inline std::span<const KeyRow> RowsOf(int dialog, std::span<const KeyRow> rows = KEY_ROWS)
{
    std::size_t first = 0;
    while (first < rows.size() && rows[first].nDialog != dialog)
        ++first;
    std::size_t end = first;
    while (end < rows.size() && rows[end].nDialog == dialog)
        ++end;
    return rows.subspan(first, end - first);
}

// What the row's action comes to in the program's dialogs: a click of a dialog's own OK button
// (Configure, the About box's OK) ends it as the OK command does.
inline KeyOutcome OutcomeOf(const KeyRow& row)
{
    switch (row.expected)
    {
    case KeyAction::OkCommand:
        return KeyOutcome::ClosesAccepted;
    case KeyAction::CancelCommand:
        return KeyOutcome::ClosesRejected;
    case KeyAction::ClickFocusedButton:
    case KeyAction::ClickDefaultButton:
        return row.nFocusId == IDOK ? KeyOutcome::ClosesAccepted : KeyOutcome::ButtonClicked;
    case KeyAction::ShowHelp:
        return KeyOutcome::HelpShown;
    case KeyAction::Ignore:
    case KeyAction::PassOn:
        break;
    }
    return KeyOutcome::Nothing;
}
} // namespace keyrows
