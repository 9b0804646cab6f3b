#pragma once

// The dialogs' keyboard rules, the same in every window: what Enter, Esc and F1 do.
enum class DialogKey
{
    Enter, // Return, or Enter on the keypad, without modifiers
    Escape,
    F1,
    Other,
};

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
