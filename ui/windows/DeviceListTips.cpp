#include "ui/windows/DeviceListTips.h"

#include "ui/windows/Win32WindowOperations.h"

namespace
{
// Wide enough for a line's words in a few lines of text rather than one across the screen.
constexpr int TIP_WIDTH = 420;
} // namespace

CDeviceListTips::CDeviceListTips(HWND owner, HWND list, const CWin32WindowOperations& operations)
    : m_hList(list), m_Operations(operations)
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    m_hTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                               nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (!m_hTip)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(m_hTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(m_hTip, TTM_SETMAXTIPWIDTH, 0, TIP_WIDTH);
}

CDeviceListTips::~CDeviceListTips()
{
    // Owned by the main window, the tooltip goes with it when that goes first.
    if (m_hTip && ::IsWindow(m_hTip))
        ::DestroyWindow(m_hTip);
}

int CDeviceListTips::LineAt(POINT point) const
{
    const LRESULT found =
        ::SendMessageW(m_hList, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // The high word is 1 when the point is outside every line: the nearest one is not it.
    return HIWORD(found) != 0 ? -1 : static_cast<int>(LOWORD(found));
}

std::wstring CDeviceListTips::TipAt(POINT point) const
{
    const int line = LineAt(point);
    return line < 0 ? std::wstring() : m_Operations.LineTip(line);
}

void CDeviceListTips::OnMouseMove(POINT point)
{
    const int line = LineAt(point);
    if (line == m_nLineUnderPointer)
        return;
    m_nLineUnderPointer = line;
    if (m_hTip)
        ::SendMessageW(m_hTip, TTM_POP, 0, 0);
}

bool CDeviceListTips::OnNotify(LPARAM lParam)
{
    auto* const info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    if (!m_hTip || info->hdr.hwndFrom != m_hTip || info->hdr.code != TTN_GETDISPINFOW)
        return false;
    POINT point{};
    ::GetCursorPos(&point);
    ::ScreenToClient(m_hList, &point);
    m_Shown = TipAt(point);
    // An empty text shows no tooltip at all.
    info->lpszText = m_Shown.data();
    info->hinst = nullptr;
    return true;
}
