#pragma once

#include "ui/windows/Win32.h"

// F1: the program's help page in a message box over `owner`, with the program's icon.
void ShowProgramHelp(HWND owner);
