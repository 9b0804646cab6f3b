#pragma once

namespace model
{
// The dialogs' keyboard rules, the same in every window: what Enter, Esc and F1 do.
enum class DialogKey
{
    Enter, // Return, or Enter on the keypad
    Escape,
    F1,
    Other,
};

// The key itself, before its modifiers are looked at.
enum class PressedKey
{
    Return, // either Return or Enter on the keypad
    Escape,
    F1,
    Other,
};

struct KeyModifiers
{
    bool bShift = false;
    bool bCtrl = false;
    bool bAlt = false;
};

// Which dialog key a press is, as the Windows dialog manager (IsDialogMessage) takes it: it
// never looks at Shift or Ctrl for Enter and Esc, so Shift+Enter and Ctrl+Enter are Enter and
// Shift+Esc and Ctrl+Esc are Esc. With Alt they are system keys (WM_SYSKEYDOWN), which it
// does not handle. F1 is the Help command only when pressed alone.
DialogKey DialogKeyOf(PressedKey key, const KeyModifiers& modifiers);

enum class KeyAction
{
    ClickFocusedButton, // Enter on an enabled push button clicks it
    ClickDefaultButton, // elsewhere Enter is the default button's click...
    Ignore,             // ...which does nothing while that button is disabled
    OkCommand,          // ...or, with no default button, the OK command
    CancelCommand,      // Esc, like the close box
    ShowHelp,           // F1
    PassOn,             // any other key goes to the focused control
};

struct KeyContext
{
    bool bFocusOnEnabledPushButton = false;
    bool bHasDefaultButton = false;
    bool bDefaultButtonEnabled = false;
};

KeyAction DecideKeyAction(DialogKey key, const KeyContext& context);
} // namespace model
