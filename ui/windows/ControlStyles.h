#pragma once

#include "model/DialogTemplates.h"

#include "ui/windows/Win32.h"

// How the window model's control kinds and style notes become Windows controls: the window
// class and the style bits each control is created with. The one place that knows this.
struct Win32ControlStyle
{
    const wchar_t* pszClass;
    DWORD dwStyle; // WS_CHILD | WS_VISIBLE included
    DWORD dwExStyle;
};

Win32ControlStyle ControlStyleOf(const model::ControlTemplate& control);

// The dialog's own window styles.
DWORD DialogStyleOf(const model::DialogTemplate& dialog);
DWORD DialogExStyleOf(const model::DialogTemplate& dialog);
