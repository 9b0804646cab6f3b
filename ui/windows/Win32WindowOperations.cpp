#include "ui/windows/Win32WindowOperations.h"

#include "model/ListRepaint.h"
#include "search/ControlIds.h"
#include "search/WindowCallQueue.h"
#include "ui/windows/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <string>

CWin32WindowOperations::CWin32WindowOperations(HWND window)
    : m_hWnd(window), m_pCalls(std::make_shared<CWindowCallQueue>(
                          [window](const std::function<void()>&)
                          { return ::PostMessageW(window, WM_PARVEX_CALL, 0, 0) != FALSE; }))
{
}

void CWin32WindowOperations::RunPendingCalls()
{
    m_pCalls->RunPending();
}

void CWin32WindowOperations::HoldRepaint()
{
    // A burst of replies adds one line per call; see model::LINE_REPAINT_MS.
    if (m_bRepaintHeld)
        return;
    m_bRepaintHeld = true;
    ::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, WM_SETREDRAW, FALSE, 0);
    ::SetTimer(m_hWnd, REPAINT_TIMER, model::LINE_REPAINT_MS, nullptr);
}

void CWin32WindowOperations::OnRepaintTimer()
{
    if (!m_bRepaintHeld)
        return;
    ::KillTimer(m_hWnd, REPAINT_TIMER);
    m_bRepaintHeld = false;
    const HWND list = ::GetDlgItem(m_hWnd, IDC_DEVICE_LIST);
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void CWin32WindowOperations::SetDlgItemText(int id, const std::string& text)
{
    // Device texts are bytes from the network, shown as Latin-1 whatever the PC's code page;
    // like a C string they end at the first zero.
    ::SetDlgItemTextW(m_hWnd, id, WidenLatin1(text).c_str());
}

int CWin32WindowOperations::GetDlgItemText(int id, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    // One byte per character, as the window shows bytes: a typed character beyond Latin-1
    // reads as '?'.
    std::wstring text(static_cast<std::size_t>(capacity), L'\0');
    const int length = static_cast<int>(::GetDlgItemTextW(m_hWnd, id, text.data(), capacity));
    text.resize(static_cast<std::size_t>(std::clamp(length, 0, capacity - 1)));
    const std::string bytes = NarrowToLatin1(text);
    std::memcpy(buffer, bytes.data(), bytes.size());
    const int copied = static_cast<int>(bytes.size());
    buffer[copied] = '\0';
    return copied;
}

void CWin32WindowOperations::AddDeviceLine(const std::string& text)
{
    HoldRepaint();
    const std::wstring line = WidenLatin1(text);
    ::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(line.c_str()));
}

void CWin32WindowOperations::SelectDeviceLine(int index)
{
    // LB_SETCURSEL raises no LBN_SELCHANGE: only the user's selection does.
    ::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_SETCURSEL, index, 0);
}

int CWin32WindowOperations::GetSelectedDeviceLine()
{
    const auto selected =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_GETCURSEL, 0, 0));
    return selected < 0 ? -1 : selected;
}

void CWin32WindowOperations::ResetDeviceLines()
{
    ::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, LB_RESETCONTENT, 0, 0);
}

int CWin32WindowOperations::GetCheck()
{
    return ::IsDlgButtonChecked(m_hWnd, IDC_NEW_WINDOW) == BST_CHECKED ? 1 : 0;
}

void CWin32WindowOperations::SetCheck(int state)
{
    ::CheckDlgButton(m_hWnd, IDC_NEW_WINDOW, state ? BST_CHECKED : BST_UNCHECKED);
}

int CWin32WindowOperations::AddString(const std::string& text)
{
    const std::wstring entry = WidenLatin1(text);
    const auto index = static_cast<int>(::SendDlgItemMessageW(
        m_hWnd, IDC_ACTION_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str())));
    return index < 0 ? -1 : index;
}

void CWin32WindowOperations::SetCurSel(int index)
{
    ::SendDlgItemMessageW(m_hWnd, IDC_ACTION_COMBO, CB_SETCURSEL, index, 0);
}

int CWin32WindowOperations::GetCurSel()
{
    const auto index =
        static_cast<int>(::SendDlgItemMessageW(m_hWnd, IDC_ACTION_COMBO, CB_GETCURSEL, 0, 0));
    return index < 0 ? -1 : index;
}
