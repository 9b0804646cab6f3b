/*
 * Loads the program's icon at the pixel size the system gives for a DPI, so drawing it needs no
 * scaling.
 */
#include "ui/windows/ProgramIcon.h"

#include "model/ResourceIds.h"

int ProgramIconSize(UINT dpi, bool small)
{
    return ::GetSystemMetricsForDpi(small ? SM_CXSMICON : SM_CXICON, dpi);
}

HICON LoadProgramIcon(UINT dpi, bool small)
{
    const int size = ProgramIconSize(dpi, small);
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr),
                                           MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, size, size,
                                           LR_DEFAULTCOLOR));
}

UINT WindowDpi(HWND window)
{
    // GetDpiForWindow gives 0 for an invalid handle; that and null fall back to the system's DPI.
    const UINT dpi = window ? ::GetDpiForWindow(window) : 0;
    return dpi ? dpi : ::GetDpiForSystem();
}
