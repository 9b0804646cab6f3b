#pragma once

#include "search/WindowOperations.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CTemplateDialog;
class QThread;

// The window operations carried out on a Qt dialog. A call made on the window's thread runs
// at once; a call from any other thread is posted to the window's event loop (which modal
// dialogs and message boxes keep serving) and the caller waits until it has run, so one
// thread's calls take effect in order and the window thread never waits for a worker.
//
// When the window goes, Detach() cuts it off: every call from then on returns at once with
// empty text, -1 or 0 and never posts, and a worker already waiting for a posted call wakes up.
// Own it with a std::shared_ptr (posted calls keep a share of it until they have run).
class CQtWindowOperations : public CWindowOperations,
                            public std::enable_shared_from_this<CQtWindowOperations>
{
public:
    // `window` must be built from the main window's template and outlive the attachment.
    explicit CQtWindowOperations(CTemplateDialog& window);

    // Window thread only; the window may be destroyed once this has returned.
    void Detach();
    bool IsDetached() const;
    // Calls posted and not yet run or abandoned (for tests that must know a worker waits).
    int PendingCalls() const;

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
        std::function<void(CTemplateDialog&)> work;
        bool bDone = false;
    };

    // Runs `work` on the window's thread and returns when it has run; false (with `work` not
    // run) once the window is detached.
    bool Run(std::function<void(CTemplateDialog&)> work);
    void Execute(const std::shared_ptr<CPendingCall>& call);

    mutable std::mutex m_Lock;
    std::condition_variable m_Finished;
    CTemplateDialog* m_pWindow; // guarded by m_Lock; nullptr once detached
    QThread* m_pWindowThread;
    int m_nPending = 0;
};
