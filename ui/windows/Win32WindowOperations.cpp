#include "ui/windows/Win32WindowOperations.h"

#include "model/ListRepaint.h"
#include "search/ControlIds.h"
#include "search/WindowCallQueue.h"
#include "ui/windows/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <string>

CWin32WindowOperations::CWin32WindowOperations(HWND window)
    : m_hWnd(window), m_hList(::GetDlgItem(window, IDC_DEVICE_LIST)),
      m_hCombo(::GetDlgItem(window, IDC_ACTION_COMBO)),
      m_ListBoxProc(reinterpret_cast<WNDPROC>(::GetClassLongPtrW(m_hList, GCLP_WNDPROC))),
      m_pCalls(std::make_shared<CWindowCallQueue>(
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
    ::SendMessageW(m_hList, WM_SETREDRAW, FALSE, 0);
    ::SetTimer(m_hWnd, REPAINT_TIMER, model::LINE_REPAINT_MS, nullptr);
}

void CWin32WindowOperations::OnRepaintTimer()
{
    if (!m_bRepaintHeld)
        return;
    ::KillTimer(m_hWnd, REPAINT_TIMER);
    m_bRepaintHeld = false;
    ::SendMessageW(m_hList, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(m_hList, nullptr, TRUE);
}

namespace
{
// The operations on the list box and the drop-down: each is one message to its control, given
// the call's index (0 when it has none) and, where it takes one, its text.
struct ControlMessage
{
    CWindowCall::Kind kind;
    int nId;
    UINT message;
    bool bText;
};

constexpr ControlMessage CONTROL_MESSAGES[] = {
    {CWindowCall::Kind::AddDeviceLine, IDC_DEVICE_LIST, LB_ADDSTRING, true},
    // LB_SETCURSEL raises no LBN_SELCHANGE: only the user's selection does.
    {CWindowCall::Kind::SelectDeviceLine, IDC_DEVICE_LIST, LB_SETCURSEL, false},
    {CWindowCall::Kind::GetSelectedDeviceLine, IDC_DEVICE_LIST, LB_GETCURSEL, false},
    {CWindowCall::Kind::ResetDeviceLines, IDC_DEVICE_LIST, LB_RESETCONTENT, false},
    {CWindowCall::Kind::AddString, IDC_ACTION_COMBO, CB_ADDSTRING, true},
    {CWindowCall::Kind::SetCurSel, IDC_ACTION_COMBO, CB_SETCURSEL, false},
    {CWindowCall::Kind::GetCurSel, IDC_ACTION_COMBO, CB_GETCURSEL, false},
};
} // namespace

int CWin32WindowOperations::Send(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The two controls of the line operations by their handles: under wine, finding a control
    // by its identifier asks the wine server each time, and a burst sends a message a line.
    const HWND control = id == IDC_DEVICE_LIST    ? m_hList
                         : id == IDC_ACTION_COMBO ? m_hCombo
                                                  : ::GetDlgItem(m_hWnd, id);
    const auto answer =
        static_cast<int>(control == m_hList && m_ListBoxProc
                             ? ::CallWindowProcW(m_ListBoxProc, control, message, wParam, lParam)
                             : ::SendMessageW(control, message, wParam, lParam));
    return answer < 0 ? -1 : answer;
}

void CWin32WindowOperations::SetLine(int index, const std::wstring& text)
{
    // A list box has no message that rewrites an item: the line is replaced where it stands,
    // and its selection put back, which raises no LBN_SELCHANGE.
    const bool selected = Send(IDC_DEVICE_LIST, LB_GETCURSEL) == index;
    Send(IDC_DEVICE_LIST, LB_DELETESTRING, static_cast<WPARAM>(index));
    Send(IDC_DEVICE_LIST, LB_INSERTSTRING, static_cast<WPARAM>(index),
         reinterpret_cast<LPARAM>(text.c_str()));
    if (selected)
        Send(IDC_DEVICE_LIST, LB_SETCURSEL, static_cast<WPARAM>(index));
}

std::wstring CWin32WindowOperations::LineTip(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_LineTips.size()
               ? m_LineTips[static_cast<std::size_t>(index)]
               : std::wstring();
}

void CWin32WindowOperations::Apply(CWindowCall& call)
{
    // Device texts are bytes from the network, shown as Latin-1 whatever the PC's code page;
    // like a C string they end at the first zero.
    const std::wstring text = WidenLatin1(call.strText);
    const auto textParam = reinterpret_cast<LPARAM>(text.c_str());
    switch (call.kind)
    {
    case CWindowCall::Kind::SetDlgItemText:
        ::SetDlgItemTextW(m_hWnd, call.nId, text.c_str());
        break;
    case CWindowCall::Kind::GetDlgItemText:
        if (call.pBuffer && call.nCapacity > 0)
        {
            // One byte per character, as the window shows bytes: a typed character beyond
            // Latin-1 reads as '?'.
            std::wstring shown(static_cast<std::size_t>(call.nCapacity), L'\0');
            const int length =
                static_cast<int>(::GetDlgItemTextW(m_hWnd, call.nId, shown.data(), call.nCapacity));
            shown.resize(static_cast<std::size_t>(std::clamp(length, 0, call.nCapacity - 1)));
            const std::string bytes = NarrowToLatin1(shown);
            std::memcpy(call.pBuffer, bytes.data(), bytes.size());
            call.nResult = static_cast<int>(bytes.size());
            call.pBuffer[call.nResult] = '\0';
        }
        break;
    case CWindowCall::Kind::GetCheck:
        call.nResult = ::IsDlgButtonChecked(m_hWnd, IDC_NEW_WINDOW) == BST_CHECKED ? 1 : 0;
        break;
    case CWindowCall::Kind::SetCheck:
        ::CheckDlgButton(m_hWnd, IDC_NEW_WINDOW, call.nValue ? BST_CHECKED : BST_UNCHECKED);
        break;
    case CWindowCall::Kind::AddDeviceLine:
        HoldRepaint();
        m_LineTips.push_back(WidenLatin1(call.strTip));
        break;
    case CWindowCall::Kind::SetDeviceLine:
        if (call.nValue >= 0 && static_cast<std::size_t>(call.nValue) < m_LineTips.size())
        {
            SetLine(call.nValue, text);
            m_LineTips[static_cast<std::size_t>(call.nValue)] = WidenLatin1(call.strTip);
        }
        break;
    case CWindowCall::Kind::ResetDeviceLines:
        m_LineTips.clear();
        break;
    default:
        break;
    }
    for (const ControlMessage& row : CONTROL_MESSAGES)
        if (row.kind == call.kind)
            call.nResult = Send(row.nId, row.message, static_cast<WPARAM>(call.nValue),
                                row.bText ? textParam : 0);
}
