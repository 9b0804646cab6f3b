#pragma once

#include "model/DialogTemplates.h"
#include "ui/windows/Win32.h"

// Screen readers ask each control for its accessible object (WM_GETOBJECT). The system's own
// object names a field after the nearest text before it in the tab order, which in these
// templates is often another field's label, and under wine it tells little beyond a window's
// text. So every control of a template dialog answers with the system's object wrapped: the
// name from the window model (the label a sighted user reads beside it), the role of its kind,
// an edit's or a drop-down's text as its value, and a list's lines as items with their text.
// Everything else is the system's answer. Nothing moves: the tab order stays the template's.
void GiveControlsAccessibleNames(HWND dialog, const model::DialogTemplate& dialogTemplate);

// The role a screen reader announces for a control of this kind; 0 where the system's own
// object answers (the address control, a container of four fields).
LONG AccessibleRoleOf(model::ControlKind kind);
