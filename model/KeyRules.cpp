#include "model/KeyRules.h"

KeyAction DecideKeyAction(DialogKey key, const KeyContext& context)
{
    switch (key)
    {
    case DialogKey::Enter:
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
    return KeyAction::PassOn;
}
