#pragma once

#include "ui/windows/Win32.h"

#include <functional>
#include <memory>
#include <string>

class CParvexState;

// The device list's right-click menu: "Copy Device Details" (also Ctrl+C in the list) puts the
// selected device's fields on the clipboard as UTF-16; "Export Device List..." saves the whole
// list as CSV where a standard save dialog says, through a temporary file of its own.
class CDeviceListMenu
{
public:
    CDeviceListMenu(HWND owner, HWND list, std::shared_ptr<CParvexState> state);

    // WM_CONTEXTMENU from the list; `screen` is (-1, -1) when it came from the keyboard.
    void OnContextMenu(POINT screen);
    // A command of the menu; true when it was one.
    bool OnCommand(int id);

    void OnCopyDeviceDetails();
    void OnExportDeviceList();

    // Asks where to save; empty when the user cancelled. Tests put their own in.
    std::function<std::wstring(HWND owner)> m_ChooseExportPath;

private:
    HWND m_hOwner;
    HWND m_hList;
    std::shared_ptr<CParvexState> m_pState;
};
