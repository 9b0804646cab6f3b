/*
 * Builds the device list's popup menu afresh for each request, shows it and passes the choice to
 * the presenter. Item texts and order come from the model, the enabled state from the presenter.
 */
#include "ui/windows/DeviceListMenu.h"

#include "model/DeviceListMenu.h"
#include "model/MainWindowPresenter.h"
#include "ui/windows/TextConversion.h"

CDeviceListMenu::CDeviceListMenu(HWND owner, HWND list, model::CMainWindowPresenter& presenter)
    : m_hOwner(owner), m_hList(list), m_Presenter(presenter)
{
}

void CDeviceListMenu::OnContextMenu(POINT screen)
{
    if (screen.x == -1 && screen.y == -1)
    {
        // From the keyboard: at the list's top-left corner.
        RECT list{};
        ::GetWindowRect(m_hList, &list);
        screen = {list.left + 4, list.top + 4};
    }
    // No menu without the system's memory for one: the right-click then does nothing.
    const HMENU menu = ::CreatePopupMenu();
    if (!menu)
        return;
    for (const model::DeviceListMenuItem& item : model::DeviceListMenuItems())
    {
        std::wstring text = WidenLatin1(item.pszText);
        // The tab puts the shortcut in the menu's right-hand column.
        if (item.pszShortcut)
            text += L"\t" + WidenLatin1(item.pszShortcut);
        const bool enabled = m_Presenter.IsMenuCommandEnabled(item.nCommand);
        ::AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED),
                      static_cast<UINT_PTR>(item.nCommand), text.c_str());
    }
    // TPM_RETURNCMD returns the chosen id instead of sending the owner a WM_COMMAND; dismissing
    // the menu gives 0, which is passed on too.
    const int command = static_cast<int>(::TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hOwner, nullptr));
    ::DestroyMenu(menu);
    m_Presenter.OnMenuCommand(command);
}
