#pragma once

#include "model/DialogTemplates.h"

// A name for each kind of control, as the template tests compare them: a default push button is
// a button whose default-ness is checked on its own.
inline const char* ControlKindName(model::ControlKind kind)
{
    switch (kind)
    {
    case model::ControlKind::ListBox:
        return "listbox";
    case model::ControlKind::Edit:
        return "edit";
    case model::ControlKind::PushButton:
    case model::ControlKind::DefPushButton:
        return "button";
    case model::ControlKind::GroupBox:
        return "group";
    case model::ControlKind::Static:
        return "static";
    case model::ControlKind::CheckBox:
        return "check";
    case model::ControlKind::DropDownList:
        return "dropdown";
    case model::ControlKind::Icon:
        return "icon";
    case model::ControlKind::IPAddress:
        return "ipaddress";
    }
    return "unknown";
}
