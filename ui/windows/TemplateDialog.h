#pragma once

#include "model/DialogTemplates.h"
#include "ui/windows/DialogTemplateBuffer.h"
#include "ui/windows/Win32.h"

// A dialog built at run time from a template of the window model, run modally by a message
// loop of its own: the owner is disabled while it runs, and the loop applies the keyboard
// rules (Enter, Esc, F1) the same way in every dialog. Subclasses fill in the handlers in the
// manner of a command map.
class CTemplateDialog
{
public:
    explicit CTemplateDialog(const model::DialogTemplate& dialogTemplate);
    virtual ~CTemplateDialog();
    CTemplateDialog(const CTemplateDialog&) = delete;
    CTemplateDialog& operator=(const CTemplateDialog&) = delete;

    // Creates the dialog over `owner`, runs it until EndDialog and destroys it; the result
    // given to EndDialog, or -1 when it could not be created.
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates the dialog without running it (tests look at it this way); DestroyWindow ends it.
    HWND Create(HWND owner = nullptr);
    void DestroyWindow();
    void EndDialog(INT_PTR result);
    // True once EndDialog has been called, until the next Create.
    bool HasEnded() const { return m_bEnded; }

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    const model::DialogTemplate& Template() const { return m_Template; }

    // Handles a message of the modal loop before the dialog does; true when it was used. The
    // loop of whichever dialog runs passes every message of its thread through here.
    virtual bool PreTranslateMessage(MSG& msg);

    // The program's name for message box captions: the program file's name without extension.
    static std::wstring ApplicationName();
    // A warning box over `owner`, captioned with the program's name, with an OK button.
    static void ShowWarning(HWND owner, const std::wstring& text);

protected:
    // True: the focus goes to the first tab stop.
    virtual BOOL OnInitDialog();
    // Puts the dialog centred on its owner window, kept inside the work area of the owner's
    // monitor; where it has no owner, centred on that of the monitor it is on.
    void CentreOnOwner();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnHelp();
    // WM_COMMAND other than OK and Cancel: a control's notification or a menu command (no
    // control). True when handled.
    virtual bool OnCommand(int id, int code, HWND control);
    // Any other message; true when handled, with the dialog's result in `result`.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleDialogKey(const MSG& msg);

    const model::DialogTemplate& m_Template;
    CDialogTemplateBuffer m_Buffer;

protected:
    HWND m_hWnd = nullptr;

private:
    bool m_bEnded = false;
    INT_PTR m_nResult = -1;
};
