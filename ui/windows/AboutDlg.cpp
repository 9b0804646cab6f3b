#include "ui/windows/AboutDlg.h"

#include "ui/windows/ProgramIcon.h"

CAboutDlg::CAboutDlg() : CTemplateDialog(model::AboutDialogTemplate()) {}

CAboutDlg::~CAboutDlg()
{
    DestroyWindow();
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

BOOL CAboutDlg::OnInitDialog()
{
    CentreOnOwner();
    ShowIcon(WindowDpi(m_hWnd));
    return TRUE;
}

bool CAboutDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR&)
{
    if (message == WM_DPICHANGED)
        ShowIcon(HIWORD(wParam));
    // The dialog manager still scales the box itself.
    return false;
}

void CAboutDlg::ShowIcon(UINT dpi)
{
    // The icon control loads the icon at the system-wide size; this monitor's may differ.
    HWND picture = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child && !picture;
         child = ::GetWindow(child, GW_HWNDNEXT))
    {
        if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            picture = child;
    }
    if (!picture)
        return;
    const HICON old = m_hIcon;
    m_hIcon = LoadProgramIcon(dpi, false);
    ::SendMessageW(picture, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon), 0);
    if (old)
        ::DestroyIcon(old);
}
