/*
 * Runs a dialog template of the model as a modal window. DoModal calls Create, during which
 * WM_INITDIALOG ties the window to its object, then takes messages until EndDialog has set the
 * ended flag. Each message is offered to PreTranslateMessage, where the model decides on Enter,
 * Esc and F1, before IsDialogMessageW sees it. What reaches the window itself goes through
 * DialogProc and HandleMessage to the virtual handlers. m_hWnd is set at WM_INITDIALOG and cleared
 * at WM_NCDESTROY, so it also tells whether there is a window.
 */
#include "ui/windows/TemplateDialog.h"

#include "model/KeyRules.h"
#include "model/ResourceIds.h"
#include "ui/windows/AccessibleControls.h"
#include "ui/windows/ProgramHelp.h"

#include <algorithm>
#include <string>

namespace
{
// Check boxes, radio buttons and group boxes are of class Button too, so the type bits of the
// style decide. Both push button types count, since the default mark moves between buttons with
// the focus.
bool IsPushButton(HWND control)
{
    wchar_t name[16] = {};
    if (!::GetClassNameW(control, name, 16) || ::lstrcmpiW(name, L"Button") != 0)
        return false;
    const LONG_PTR type = ::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsDroppedComboBox(HWND control)
{
    // The focus may be in the edit field inside a combo box, so the search climbs the parents. It
    // stops at a popup window, whose parent would be its owner, outside the dialog.
    for (HWND window = control; window; window = ::GetParent(window))
    {
        wchar_t name[16] = {};
        if (::GetClassNameW(window, name, 16) && ::lstrcmpiW(name, L"ComboBox") == 0)
            return ::SendMessageW(window, CB_GETDROPPEDSTATE, 0, 0) != 0;
        if (::GetWindowLongPtrW(window, GWL_STYLE) & WS_POPUP)
            break;
    }
    return false;
}

model::PressedKey PressedKeyOf(WPARAM virtualKey)
{
    switch (virtualKey)
    {
    case VK_RETURN:
        return model::PressedKey::Return;
    case VK_ESCAPE:
        return model::PressedKey::Escape;
    case VK_F1:
        return model::PressedKey::F1;
    default:
        return model::PressedKey::Other;
    }
}

model::KeyModifiers HeldModifiers()
{
    // GetKeyState goes by the key message being handled, not by the keyboard at this instant. A
    // held key sets the top bit, which makes the value negative.
    return {::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_MENU) < 0};
}
} // namespace

// The template is held by reference and read again for dialog keys, so it must outlive the dialog.
CTemplateDialog::CTemplateDialog(const model::DialogTemplate& dialogTemplate)
    : m_Template(dialogTemplate), m_Buffer(dialogTemplate)
{
}

CTemplateDialog::~CTemplateDialog()
{
    DestroyWindow();
}

std::wstring CTemplateDialog::ApplicationName()
{
    std::wstring path(32768, L'\0');
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    // For C:\Tools\Scan.v2.exe this leaves Scan.v2.exe, and below only the last extension goes:
    // Scan.v2. With no separator, npos + 1 is 0 and the whole string is kept.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const std::size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

void CTemplateDialog::ShowWarning(HWND owner, const std::wstring& text)
{
    ::MessageBoxW(owner, text.c_str(), ApplicationName().c_str(), MB_OK | MB_ICONWARNING);
}

HWND CTemplateDialog::Create(HWND owner)
{
    // Reset before the window is made: OnInitDialog runs inside the creating call, and an
    // EndDialog made there must not be wiped out. It also lets one object run again.
    m_bEnded = false;
    m_nResult = -1;
    return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), m_Buffer.Get(), owner,
                                        &CTemplateDialog::DialogProc,
                                        reinterpret_cast<LPARAM>(this));
}

void CTemplateDialog::DestroyWindow()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}

INT_PTR CTemplateDialog::DoModal(HWND owner)
{
    // Modal over the owner's top-level window, as a dialog box is.
    if (owner)
        owner = ::GetAncestor(owner, GA_ROOT);
    // An owner that was already disabled, by another modal dialog for instance, must still be
    // disabled afterwards.
    const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
    if (!Create(owner))
        return -1;
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    ::ShowWindow(m_hWnd, SW_SHOW);

    bool quit = false;
    WPARAM quitCode = 0;
    MSG msg;
    while (!m_bEnded)
    {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0)
        {
            // GetMessageW gives 0 for WM_QUIT and -1 for an error. Both end the dialog, but only
            // WM_QUIT is passed on below.
            quit = got == 0;
            quitCode = msg.wParam;
            break;
        }
        if (PreTranslateMessage(msg))
            continue;
        if (!::IsDialogMessageW(m_hWnd, &msg))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    // The owner takes the activation back before this window goes, so it does not fall to
    // another program's window.
    if (ownerWasEnabled)
        ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    DestroyWindow();
    // This loop took WM_QUIT off the queue; without posting it again the loop outside would never
    // learn that the program is to end.
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    return m_nResult;
}

// Only records the result and the end. The window lives on until DoModal's loop sees the flag, so
// a handler may still use it after this call.
void CTemplateDialog::EndDialog(INT_PTR result)
{
    m_nResult = result;
    m_bEnded = true;
    // Wakes the loop in case nothing else is queued.
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0);
}

bool CTemplateDialog::PreTranslateMessage(MSG& msg)
{
    if (msg.message != WM_KEYDOWN || !m_hWnd)
        return false;
    // The loop sees messages for the thread's other windows too; their keys are not this dialog's.
    if (msg.hwnd != m_hWnd && !::IsChild(m_hWnd, msg.hwnd))
        return false;
    return HandleDialogKey(msg);
}

bool CTemplateDialog::HandleDialogKey(const MSG& msg)
{
    const model::DialogKey key = model::DialogKeyOf(PressedKeyOf(msg.wParam), HeldModifiers());
    if (key == model::DialogKey::Other)
        return false;
    // An open drop-down list takes Enter and Esc itself: they close the list, not the dialog.
    if (key != model::DialogKey::F1 && IsDroppedComboBox(msg.hwnd))
        return false;

    const HWND focus = ::GetFocus();
    model::KeyContext context;
    context.bFocusOnEnabledPushButton =
        focus && ::IsChild(m_hWnd, focus) && IsPushButton(focus) && ::IsWindowEnabled(focus);
    HWND defaultButton = nullptr;
    for (const model::ControlTemplate& control : m_Template.controls)
    {
        if (control.kind == model::ControlKind::DefPushButton)
            defaultButton = GetDlgItem(control.nId);
    }
    context.bHasDefaultButton = defaultButton != nullptr;
    context.bDefaultButtonEnabled = defaultButton && ::IsWindowEnabled(defaultButton);

    // Every action but PassOn uses up the key, Ignore included: returning true keeps it from
    // IsDialogMessageW, which would apply its own meaning of Enter and Esc.
    switch (model::DecideKeyAction(key, context))
    {
    case model::KeyAction::ClickFocusedButton:
        ::SendMessageW(focus, BM_CLICK, 0, 0);
        break;
    case model::KeyAction::ClickDefaultButton:
        ::SendMessageW(defaultButton, BM_CLICK, 0, 0);
        break;
    case model::KeyAction::Ignore:
        break;
    case model::KeyAction::OkCommand:
        ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        break;
    case model::KeyAction::CancelCommand:
        ::SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        break;
    case model::KeyAction::ShowHelp:
        OnHelp();
        break;
    case model::KeyAction::PassOn:
        return false;
    }
    return true;
}

INT_PTR CALLBACK CTemplateDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CTemplateDialog* dialog = nullptr;
    if (message == WM_INITDIALOG)
    {
        dialog = reinterpret_cast<CTemplateDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hWnd = hwnd;
    }
    else
    {
        dialog = reinterpret_cast<CTemplateDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    // WM_SETFONT, for one, can come before WM_INITDIALOG, while DWLP_USER is still 0. FALSE leaves
    // such messages to the default handling.
    if (!dialog)
        return FALSE;
    // The window's last message. Clearing both links here keeps later calls off a dead handle,
    // whoever destroyed the window.
    if (message == WM_NCDESTROY)
    {
        ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        return FALSE;
    }
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CTemplateDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_INITDIALOG:
        GiveControlsAccessibleNames(m_hWnd, m_Template);
        return OnInitDialog();
    case WM_COMMAND:
    {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        const HWND control = reinterpret_cast<HWND>(lParam);
        // A command without a control counts whatever its code. Another notification from the OK
        // button, such as a focus change, goes on to OnCommand.
        if (id == IDOK && (code == BN_CLICKED || !control))
        {
            OnOK();
            return TRUE;
        }
        if (id == IDCANCEL && (code == BN_CLICKED || !control))
        {
            OnCancel();
            return TRUE;
        }
        return OnCommand(id, code, control) ? TRUE : FALSE;
    }
    case WM_CLOSE:
        OnCancel();
        return TRUE;
    case WM_HELP:
        OnHelp();
        return TRUE;
    default:
        break;
    }
    INT_PTR result = FALSE;
    if (OnMessage(message, wParam, lParam, result))
        return result;
    return FALSE;
}

BOOL CTemplateDialog::OnInitDialog()
{
    return TRUE;
}

void CTemplateDialog::CentreOnOwner()
{
    const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(owner ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST),
                      &monitor);
    RECT around = monitor.rcWork;
    // A minimized owner has no useful place on the screen, so the work area stands in for it.
    if (owner && !::IsIconic(owner))
        ::GetWindowRect(owner, &around);
    RECT dialog{};
    ::GetWindowRect(m_hWnd, &dialog);
    const LONG width = dialog.right - dialog.left;
    const LONG height = dialog.bottom - dialog.top;
    // An owner from 1700 to 2100 and a dialog 300 wide give 1700 + (400 - 300) / 2 = 1750; a work
    // area ending at 1920 then pulls that back to 1620.
    LONG left = around.left + (around.right - around.left - width) / 2;
    LONG top = around.top + (around.bottom - around.top - height) / 2;
    // An owner near the screen's edge must not push the dialog off it.
    const RECT& work = monitor.rcWork;
    // The outer max wins when the dialog is larger than the work area, so its top left corner
    // stays visible.
    left = std::max(work.left, std::min(left, work.right - width));
    top = std::max(work.top, std::min(top, work.bottom - height));
    ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An override that finds the input unfit returns without calling this, and the dialog stays open.
void CTemplateDialog::OnOK()
{
    EndDialog(IDOK);
}

void CTemplateDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CTemplateDialog::OnHelp()
{
    ShowProgramHelp(m_hWnd);
}

bool CTemplateDialog::OnCommand(int, int, HWND)
{
    return false;
}

bool CTemplateDialog::OnMessage(UINT, WPARAM, LPARAM, INT_PTR&)
{
    return false;
}
