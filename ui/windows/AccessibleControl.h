#pragma once

#include "ui/windows/Win32.h"

#include <oleacc.h>

#include <string>

// What a screen reader is to be told of one control where the system's own object would say
// it wrong or not at all.
struct AccessibleFacts
{
    std::wstring strName;      // empty: the system's name
    LONG nRole = 0;            // 0: the system's role
    bool bValueIsText = false; // a field or a drop-down: its window text is its value
    bool bListItems = false;   // a list box: its lines are its items, named by their text
};

// The system's accessible object of `window` (nullptr where it has none) wrapped so that it
// answers with `facts`; everything else is the system's answer, or the window's own where the
// system has no object. A COM object with one reference, which the caller releases.
IAccessible* CreateAccessibleControl(IAccessible* standard, HWND window, AccessibleFacts facts);
