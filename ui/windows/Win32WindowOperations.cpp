#include "ui/windows/Win32WindowOperations.h"

#include "search/ControlIds.h"
#include "ui/windows/TextConversion.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

CWin32WindowOperations::CWin32WindowOperations(HWND window)
    : m_hWnd(window), m_dwWindowThread(::GetWindowThreadProcessId(window, nullptr))
{
}

void CWin32WindowOperations::Detach()
{
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        m_hWnd = nullptr;
        // Calls never run: their callers wake below and return without them.
        m_Pending.clear();
    }
    m_Finished.notify_all();
}

bool CWin32WindowOperations::IsDetached() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_hWnd == nullptr;
}

int CWin32WindowOperations::PendingCalls() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Pending.size());
}

bool CWin32WindowOperations::Run(const std::function<void(HWND)>& work)
{
    if (::GetCurrentThreadId() == m_dwWindowThread)
    {
        // Only the window's thread detaches, so the window cannot go while `work` runs here.
        HWND window = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            window = m_hWnd;
        }
        if (!window)
            return false;
        work(window);
        return true;
    }

    auto call = std::make_shared<CPendingCall>();
    call->work = work;
    std::unique_lock<std::mutex> lock(m_Lock);
    if (!m_hWnd)
        return false;
    m_Pending.push_back(call);
    // Posted under the lock: Detach takes it too, so the window cannot be destroyed between
    // the check above and the post.
    if (!::PostMessageW(m_hWnd, WM_PARVEX_CALL, 0, 0))
    {
        m_Pending.erase(std::find(m_Pending.begin(), m_Pending.end(), call));
        return false;
    }
    m_Finished.wait(lock, [&] { return call->bDone || !m_hWnd; });
    return call->bDone;
}

void CWin32WindowOperations::RunPendingCalls()
{
    for (;;)
    {
        std::shared_ptr<CPendingCall> call;
        HWND window = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            if (!m_hWnd || m_Pending.empty())
                return;
            window = m_hWnd;
            call = m_Pending.front();
            m_Pending.pop_front();
        }
        // The caller still waits: it is released only by bDone or by a detach, and a detach
        // happens only on this thread, after `work` has returned.
        call->work(window);
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            call->bDone = true;
        }
        m_Finished.notify_all();
    }
}

void CWin32WindowOperations::HoldRepaint(HWND window)
{
    // A burst of replies adds one line per call; drawing the list after each would make the
    // window the slow end of a large search, so it is drawn once every LINE_REPAINT_MS.
    if (m_bRepaintHeld)
        return;
    m_bRepaintHeld = true;
    ::SendDlgItemMessageW(window, IDC_DEVICE_LIST, WM_SETREDRAW, FALSE, 0);
    ::SetTimer(window, REPAINT_TIMER, LINE_REPAINT_MS, nullptr);
}

void CWin32WindowOperations::OnRepaintTimer()
{
    HWND window = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        window = m_hWnd;
    }
    if (!window || !m_bRepaintHeld)
        return;
    ::KillTimer(window, REPAINT_TIMER);
    m_bRepaintHeld = false;
    const HWND list = ::GetDlgItem(window, IDC_DEVICE_LIST);
    ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list, nullptr, TRUE);
}

void CWin32WindowOperations::SetDlgItemText(int id, const std::string& text)
{
    // Device texts are bytes from the network, shown as Latin-1 whatever the PC's code page.
    Run([&](HWND window) { ::SetDlgItemTextW(window, id, WidenLatin1(text).c_str()); });
}

int CWin32WindowOperations::GetDlgItemText(int id, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = '\0';
    int copied = 0;
    Run(
        [&](HWND window)
        {
            // One byte per character, as the window shows bytes: a typed character beyond
            // Latin-1 reads as '?'.
            std::wstring text(static_cast<std::size_t>(capacity), L'\0');
            const int length =
                static_cast<int>(::GetDlgItemTextW(window, id, text.data(), capacity));
            text.resize(static_cast<std::size_t>(std::clamp(length, 0, capacity - 1)));
            const std::string bytes = NarrowToLatin1(text);
            std::memcpy(buffer, bytes.data(), bytes.size());
            copied = static_cast<int>(bytes.size());
            buffer[copied] = '\0';
        });
    return copied;
}

void CWin32WindowOperations::AddDeviceLine(const std::string& text)
{
    Run(
        [&](HWND window)
        {
            HoldRepaint(window);
            const std::wstring line = WidenLatin1(text);
            ::SendDlgItemMessageW(window, IDC_DEVICE_LIST, LB_ADDSTRING, 0,
                                  reinterpret_cast<LPARAM>(line.c_str()));
        });
}

void CWin32WindowOperations::SelectDeviceLine(int index)
{
    // LB_SETCURSEL raises no LBN_SELCHANGE: only the user's selection does.
    Run([&](HWND window)
        { ::SendDlgItemMessageW(window, IDC_DEVICE_LIST, LB_SETCURSEL, index, 0); });
}

int CWin32WindowOperations::GetSelectedDeviceLine()
{
    int selected = -1;
    Run(
        [&](HWND window)
        {
            selected = static_cast<int>(
                ::SendDlgItemMessageW(window, IDC_DEVICE_LIST, LB_GETCURSEL, 0, 0));
        });
    return selected < 0 ? -1 : selected;
}

void CWin32WindowOperations::ResetDeviceLines()
{
    Run([&](HWND window)
        { ::SendDlgItemMessageW(window, IDC_DEVICE_LIST, LB_RESETCONTENT, 0, 0); });
}

int CWin32WindowOperations::GetCheck()
{
    int state = 0;
    Run([&](HWND window)
        { state = ::IsDlgButtonChecked(window, IDC_NEW_WINDOW) == BST_CHECKED ? 1 : 0; });
    return state;
}

void CWin32WindowOperations::SetCheck(int state)
{
    Run([&](HWND window)
        { ::CheckDlgButton(window, IDC_NEW_WINDOW, state ? BST_CHECKED : BST_UNCHECKED); });
}

int CWin32WindowOperations::AddString(const std::string& text)
{
    int index = -1;
    Run(
        [&](HWND window)
        {
            const std::wstring entry = WidenLatin1(text);
            index =
                static_cast<int>(::SendDlgItemMessageW(window, IDC_ACTION_COMBO, CB_ADDSTRING, 0,
                                                       reinterpret_cast<LPARAM>(entry.c_str())));
        });
    return index < 0 ? -1 : index;
}

void CWin32WindowOperations::SetCurSel(int index)
{
    Run([&](HWND window)
        { ::SendDlgItemMessageW(window, IDC_ACTION_COMBO, CB_SETCURSEL, index, 0); });
}

int CWin32WindowOperations::GetCurSel()
{
    int index = -1;
    Run(
        [&](HWND window) {
            index = static_cast<int>(
                ::SendDlgItemMessageW(window, IDC_ACTION_COMBO, CB_GETCURSEL, 0, 0));
        });
    return index < 0 ? -1 : index;
}
