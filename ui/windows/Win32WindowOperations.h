#pragma once

#include "search/WindowOperations.h"
#include "ui/windows/Win32.h"

#include <memory>
#include <string>
#include <vector>

// The window operations on the main window's controls, applied on the window's thread. Other
// threads reach them through a CWindowGate, which carries each call over by the call queue
// given here: a posted WM_PARVEX_CALL wakes the window's thread, and every message loop of it
// dispatches that (modal dialogs, message boxes, menus).
class CWin32WindowOperations final : public CWindowOperations
{
public:
    // Posted to the main window; its handler calls RunPendingCalls().
    static constexpr UINT WM_PARVEX_CALL = WM_APP + 1;
    static constexpr UINT_PTR REPAINT_TIMER = 1;

    // `window` is the main window, made on the calling thread, with its controls.
    explicit CWin32WindowOperations(HWND window);

    std::shared_ptr<CWindowCallQueue> CallQueue() override { return m_pCalls; }
    // Window thread: runs every queued call.
    void RunPendingCalls();
    // Window thread: the repaint timer fired.
    void OnRepaintTimer();

    // Window thread.
    void Apply(CWindowCall& call) override;
    // Window thread: the tooltip of the list's line at `index`; empty for none.
    std::wstring LineTip(int index) const;

private:
    void HoldRepaint();
    void SetLine(int index, const std::wstring& text);
    // SendDlgItemMessageW's answer, with every error (LB_ERR, CB_ERRSPACE) as -1.
    int Send(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    const HWND m_hWnd;
    const HWND m_hList;  // list box 1000
    const HWND m_hCombo; // drop-down 1019
    // The list box's own procedure, past its subclasses (its accessible name; double-click,
    // Ctrl+C and tips), none of which takes a line message. Under wine each subclass finds its
    // data through the wine server, which cost a burst two trips a line.
    const WNDPROC m_ListBoxProc;
    const std::shared_ptr<CWindowCallQueue> m_pCalls;
    bool m_bRepaintHeld = false;
    std::vector<std::wstring> m_LineTips; // one per line of the device list
};
