#pragma once

#include "model/DialogTemplates.h"

#include <cstddef>
#include <string>

// What a screen reader announces for a control: the words a sighted user reads on it or
// beside it, taken from the template's own texts so that no name is written twice.
struct ControlName
{
    std::string strName;        // empty: nothing in the template names it
    std::string strDescription; // what the label adds after its colon, such as a usage hint
};

// The name of control `index` of `dialog`. A control with a text of its own (a button, a check
// box, a static text) is named by it, without access-key marks. A list, an edit, an address
// field or a group box takes its label: the static text to its left on its line, else the
// nearest static text above it within its width; a drop-down list with neither is named after
// the push button to its right on its line, whose action it chooses. A label's text up to
// its colon is the name and the rest the description; a long word written in capitals for the
// eye ("STATUS") is named as a word ("Status"), while short ones stay (MAC, VPN).
ControlName AccessibleNameOf(const DialogTemplate& dialog, std::size_t index);
