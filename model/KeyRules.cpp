/*
 * Turns a key press into an action in two steps: DialogKeyOf reduces key and modifiers to a dialog
 * key, then DecideKeyAction weighs that against the focus and the default button. Both depend on
 * their arguments alone.
 */
#include "model/KeyRules.h"

namespace model
{
DialogKey DialogKeyOf(PressedKey key, const KeyModifiers& modifiers)
{
    // Tested first, so Alt overrides every key below.
    if (modifiers.bAlt)
        return DialogKey::Other;
    switch (key)
    {
    case PressedKey::Return:
        return DialogKey::Enter;
    case PressedKey::Escape:
        return DialogKey::Escape;
    case PressedKey::F1:
        return modifiers.bShift || modifiers.bCtrl ? DialogKey::Other : DialogKey::F1;
    case PressedKey::Other:
        break;
    }
    return DialogKey::Other;
}

KeyAction DecideKeyAction(DialogKey key, const KeyContext& context)
{
    switch (key)
    {
    case DialogKey::Enter:
        // The focused button outranks the default one, so this test must stay first.
        if (context.bFocusOnEnabledPushButton)
            return KeyAction::ClickFocusedButton;
        if (context.bHasDefaultButton)
            return context.bDefaultButtonEnabled ? KeyAction::ClickDefaultButton
                                                 : KeyAction::Ignore;
        return KeyAction::OkCommand;
    case DialogKey::Escape:
        return KeyAction::CancelCommand;
    case DialogKey::F1:
        return KeyAction::ShowHelp;
    case DialogKey::Other:
        break;
    }
    // Reached only by DialogKey::Other.
    return KeyAction::PassOn;
}
} // namespace model
