#pragma once

#include "ui/windows/Win32.h"

// The program's icon (resource 128) as a window on a monitor of `dpi` shows it: the large or
// the small size the system asks for at that scale, from the image drawn for that size, so that
// it stays sharp at 125, 150 and 200 %. The caller destroys it.
HICON LoadProgramIcon(UINT dpi, bool small);

// The icon's width and height at `dpi`.
int ProgramIconSize(UINT dpi, bool small);

// The DPI a window is drawn for: its monitor's under per-monitor awareness.
UINT WindowDpi(HWND window);
