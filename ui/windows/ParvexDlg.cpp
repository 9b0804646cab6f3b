#include "ui/windows/ParvexDlg.h"

#include "model/MinimisedIcon.h"
#include "model/ResourceIds.h"
#include "ui/windows/DeviceListMenu.h"
#include "ui/windows/DeviceListTips.h"
#include "ui/windows/ParvexApp.h"
#include "ui/windows/ProgramIcon.h"
#include "ui/windows/Win32WindowOperations.h"
#include "ui/windows/Win32WindowServices.h"

#include <windowsx.h>

#include <algorithm>
#include <array>
#include <iterator>

namespace
{
constexpr UINT_PTR DEVICE_LIST_SUBCLASS = 1;
constexpr WPARAM CTRL_C = 3; // the character Ctrl+C types

// The controls' command map: a control, the notification that runs its handler, the handler.
// Other notifications of these controls are taken and ignored.
struct CommandEntry
{
    int id;
    int code;
    void (model::CMainWindowPresenter::*handler)();
};
constexpr std::array<CommandEntry, 5> COMMAND_MAP = {{
    {IDC_SEARCH_BUTTON, BN_CLICKED, &model::CMainWindowPresenter::OnSearchButtonClicked},
    {IDC_DEVICE_LIST, LBN_SELCHANGE, &model::CMainWindowPresenter::OnDeviceSelChange},
    {IDC_EXECUTE, BN_CLICKED, &model::CMainWindowPresenter::OnExecute},
    {IDC_ADVANCED, BN_CLICKED, &model::CMainWindowPresenter::OnAdvanced},
    {IDC_RESET_BUTTON, BN_CLICKED, &model::CMainWindowPresenter::OnResetDevice},
}};
} // namespace

CParvexDlg::CParvexDlg() : CParvexDlg(Network{}) {}

CParvexDlg::CParvexDlg(const Network& network)
    : CTemplateDialog(model::MainDialogTemplate()), m_Network(network)
{
    LoadIcons(::GetDpiForSystem());
}

CParvexDlg::~CParvexDlg()
{
    CutOffWorkers();
    DestroyWindow();
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
    if (m_hSmallIcon)
        ::DestroyIcon(m_hSmallIcon);
}

void CParvexDlg::LoadIcons(UINT dpi)
{
    // The window opens on a monitor of its own scale and may move to another: the icons are
    // loaded for the scale it is drawn at, and the window's old ones go once it holds the new.
    const HICON oldIcon = m_hIcon;
    const HICON oldSmallIcon = m_hSmallIcon;
    m_nIconDpi = dpi;
    m_hIcon = LoadProgramIcon(dpi, false);
    m_hSmallIcon = LoadProgramIcon(dpi, true);
    if (m_hWnd)
    {
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
        ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    if (oldIcon)
        ::DestroyIcon(oldIcon);
    if (oldSmallIcon)
        ::DestroyIcon(oldSmallIcon);
}

void CParvexDlg::DoDataExchange()
{
    m_DeviceListBox = GetDlgItem(IDC_DEVICE_LIST);
}

BOOL CParvexDlg::OnInitDialog()
{
    DoDataExchange();

    // The About item of the system menu, after a separator.
    if (const HMENU systemMenu = ::GetSystemMenu(m_hWnd, FALSE))
    {
        wchar_t strAboutMenu[64] = {};
        if (::LoadStringW(::GetModuleHandleW(nullptr), IDS_ABOUTBOX, strAboutMenu,
                          static_cast<int>(std::size(strAboutMenu))) > 0)
        {
            ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }
    if (WindowDpi(m_hWnd) != m_nIconDpi)
        LoadIcons(WindowDpi(m_hWnd));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hSmallIcon));

    m_pOperations = std::make_shared<CWin32WindowOperations>(m_hWnd);
    m_pServices = std::make_unique<CWin32WindowServices>(m_hWnd);
    m_pPresenter =
        std::make_unique<model::CMainWindowPresenter>(m_pOperations, m_Network, *m_pServices);
    m_pDeviceListMenu = std::make_unique<CDeviceListMenu>(m_hWnd, m_DeviceListBox, *m_pPresenter);
    m_pDeviceListTips = std::make_unique<CDeviceListTips>(m_hWnd, m_DeviceListBox, *m_pOperations);
    // Double-clicks anywhere in the list, the blank area below its lines too, and Ctrl+C.
    ::SetWindowSubclass(m_DeviceListBox, &CParvexDlg::DeviceListProc, DEVICE_LIST_SUBCLASS,
                        reinterpret_cast<DWORD_PTR>(this));

    m_pPresenter->OnInitDialog();
    // The focus goes to the first tab stop: the device list box.
    return TRUE;
}

LRESULT CALLBACK CParvexDlg::DeviceListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR data)
{
    auto* dialog = reinterpret_cast<CParvexDlg*>(data);
    switch (message)
    {
    case WM_LBUTTONDBLCLK:
    {
        // The list box reports LBN_DBLCLK only over a line; the handler must run for any
        // double-click, so it is called from here and the notification is not used.
        const LRESULT result = ::DefSubclassProc(hwnd, message, wParam, lParam);
        dialog->m_pPresenter->OnDblclkDeviceList();
        return result;
    }
    case WM_CHAR:
        if (wParam == CTRL_C)
        {
            dialog->m_pPresenter->OnCopyDeviceDetails();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (dialog->m_pDeviceListTips)
            dialog->m_pDeviceListTips->OnMouseMove({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        break;
    case WM_NCDESTROY:
        ::RemoveWindowSubclass(hwnd, &CParvexDlg::DeviceListProc, DEVICE_LIST_SUBCLASS);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

bool CParvexDlg::PreTranslateMessage(MSG& msg)
{
    return CTemplateDialog::PreTranslateMessage(msg);
}

bool CParvexDlg::OnCommand(int id, int code, HWND control)
{
    if (!control)
    {
        // Menu commands: the window has none of its own, so they go on to the application.
        CParvexApp::OnCmdMsg(id, *this);
        return true;
    }
    if (!m_pPresenter)
        return false;
    const auto entry = std::find_if(COMMAND_MAP.begin(), COMMAND_MAP.end(),
                                    [id](const CommandEntry& row) { return row.id == id; });
    if (entry == COMMAND_MAP.end())
        return false;
    if (code == entry->code)
        (m_pPresenter.get()->*entry->handler)();
    return true;
}

bool CParvexDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result)
{
    switch (message)
    {
    case CWin32WindowOperations::WM_PARVEX_CALL:
        if (m_pOperations)
            m_pOperations->RunPendingCalls();
        result = TRUE;
        return true;
    case WM_TIMER:
        if (wParam != CWin32WindowOperations::REPAINT_TIMER || !m_pOperations)
            return false;
        m_pOperations->OnRepaintTimer();
        result = TRUE;
        return true;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) != IDM_ABOUTBOX)
            return false;
        OnSysCommand(static_cast<UINT>(wParam), lParam);
        result = TRUE;
        return true;
    case WM_PAINT:
        if (!::IsIconic(m_hWnd))
            return false;
        OnPaint();
        result = TRUE;
        return true;
    case WM_DPICHANGED:
        LoadIcons(HIWORD(wParam));
        // Not handled here: the dialog manager scales the window, its controls and its font.
        return false;
    case WM_QUERYDRAGICON:
        // One of the messages whose dialog result is the procedure's own return value.
        result = reinterpret_cast<INT_PTR>(m_hIcon);
        return true;
    case WM_NOTIFY:
        if (!m_pDeviceListTips || !m_pDeviceListTips->OnNotify(lParam))
            return false;
        result = TRUE;
        return true;
    case WM_CONTEXTMENU:
        if (reinterpret_cast<HWND>(wParam) != m_DeviceListBox || !m_pDeviceListMenu)
            return false;
        m_pDeviceListMenu->OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        result = TRUE;
        return true;
    default:
        return false;
    }
}

void CParvexDlg::OnSysCommand(UINT id, LPARAM)
{
    if ((id & 0xFFF0) == IDM_ABOUTBOX)
        CParvexApp::OnAppAbout(m_hWnd);
}

void CParvexDlg::OnPaint()
{
    PAINTSTRUCT paint;
    const HDC dc = ::BeginPaint(m_hWnd, &paint);
    ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // The icon's size at the window's own scale; DrawIcon would draw the system-wide size.
    const int cx = ProgramIconSize(m_nIconDpi, false);
    const int cy = cx;
    RECT rect;
    ::GetClientRect(m_hWnd, &rect);
    const int x = model::MinimisedIconOffset(rect.right - rect.left, cx);
    const int y = model::MinimisedIconOffset(rect.bottom - rect.top, cy);
    ::DrawIconEx(dc, x, y, m_hIcon, cx, cy, 0, nullptr, DI_NORMAL);
    ::EndPaint(m_hWnd, &paint);
}

void CParvexDlg::OnOK()
{
    CutOffWorkers();
    CTemplateDialog::OnOK();
}

void CParvexDlg::OnCancel()
{
    CutOffWorkers();
    CTemplateDialog::OnCancel();
}

void CParvexDlg::CutOffWorkers()
{
    if (!m_pPresenter)
        return;
    m_pPresenter->OnClose();
    if (m_hWnd)
        ::KillTimer(m_hWnd, CWin32WindowOperations::REPAINT_TIMER);
}
