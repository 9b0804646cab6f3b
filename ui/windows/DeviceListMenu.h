#pragma once

#include "ui/windows/Win32.h"

namespace model
{
class CMainWindowPresenter;
}

// The device list's right-click menu as the model lists it, with its shortcut shown; which
// items are enabled and what they do is the presenter's.
class CDeviceListMenu
{
public:
    CDeviceListMenu(HWND owner, HWND list, model::CMainWindowPresenter& presenter);

    // WM_CONTEXTMENU from the list; `screen` is (-1, -1) when it came from the keyboard.
    void OnContextMenu(POINT screen);

private:
    HWND m_hOwner;
    HWND m_hList;
    model::CMainWindowPresenter& m_Presenter;
};
