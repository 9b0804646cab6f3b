#pragma once

#include "search/WindowOperations.h"
#include "ui/windows/Win32.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The window operations carried out on the main window's controls. A call made on the
// window's thread runs at once; a call from any other thread is queued here, the window is
// woken by a posted WM_PARVEX_CALL (which every message loop of its thread dispatches: modal
// dialogs, message boxes, menus), and the caller waits until the window's thread has run it.
// So one thread's calls take effect in order, and the window's thread never waits for a worker.
//
// When the window goes, Detach() cuts it off: every call from then on returns at once with
// empty text, -1 or 0 and posts nothing, and a worker already waiting wakes up. Own it with a
// std::shared_ptr.
class CWin32WindowOperations : public CWindowOperations
{
public:
    // Posted to the main window; its handler calls RunPendingCalls().
    static constexpr UINT WM_PARVEX_CALL = WM_APP + 1;
    // While lines keep coming, the list is drawn at most this often.
    static constexpr UINT LINE_REPAINT_MS = 40;
    static constexpr UINT_PTR REPAINT_TIMER = 1;

    // `window` is the main window, made on the calling thread.
    explicit CWin32WindowOperations(HWND window);

    // Window thread only; the window may be destroyed once this has returned.
    void Detach();
    bool IsDetached() const;
    // Calls queued and not yet run (for tests that must know a worker waits).
    int PendingCalls() const;
    // Window thread: runs every queued call.
    void RunPendingCalls();
    // Window thread: the repaint timer fired.
    void OnRepaintTimer();

    void SetDlgItemText(int id, const std::string& text) override;
    int GetDlgItemText(int id, char* buffer, int capacity) override;
    void AddDeviceLine(const std::string& text) override;
    void SelectDeviceLine(int index) override;
    int GetSelectedDeviceLine() override;
    void ResetDeviceLines() override;
    int GetCheck() override;
    void SetCheck(int state) override;
    int AddString(const std::string& text) override;
    void SetCurSel(int index) override;
    int GetCurSel() override;

private:
    struct CPendingCall
    {
        std::function<void(HWND)> work;
        bool bDone = false;
    };

    // Runs `work` on the window's thread and returns when it has run; false (with `work` not
    // run) once the window is detached.
    bool Run(const std::function<void(HWND)>& work);
    void HoldRepaint(HWND window);

    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    HWND m_hWnd; // guarded by m_Lock; nullptr once detached
    const DWORD m_dwWindowThread;
    std::deque<std::shared_ptr<CPendingCall>> m_Pending;
    bool m_bRepaintHeld = false; // window thread only
};
