#pragma once

#include "model/DialogTemplates.h"

#include <string>

namespace model
{
// The name a screen reader announces for a control: the text a sighted user reads on it or
// beside it. A control that shows a text of its own (a button, a check box, a static text) is
// named by that text. A field, a list, a drop-down or an address control shows none, so it is
// named by the template's label beside it, up to the label's colon. Empty for a control that
// shows nothing and has no label: the About box's picture and the details' frame.
//
// The windows apply these names without moving a control: the template's order is also its tab
// order, and a screen reader's own guess (the nearest text before a control in that order)
// would give several fields the wrong label.
std::string ControlName(const DialogTemplate& dialog, const ControlTemplate& control);
} // namespace model
