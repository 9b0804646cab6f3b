#pragma once

#include "search/WindowCallQueue.h"
#include "search/WindowOperations.h"

#include <memory>
#include <mutex>

// The window operations from any thread: each call goes through the window's call queue to its
// own thread, or runs on the caller's thread when the window has no queue. Closing closes that
// queue, the one cut-off: from then on every call is dropped (reads give empty text, -1, or an
// unticked box), so a worker that outlives the window never reaches it. Closing never waits.
class CWindowGate final : public CWindowOperations
{
public:
    explicit CWindowGate(std::shared_ptr<CWindowOperations> window);

    void Close();
    bool IsClosed() const;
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
    // Applies `apply` to the window on its thread; false when the window is gone.
    template <typename Apply> bool Forward(Apply&& apply);

    const std::shared_ptr<CWindowCallQueue> m_pCalls;
    mutable std::mutex m_Lock;
    // Released at close; a call under way keeps its own share.
    std::shared_ptr<CWindowOperations> m_pWindow;
};
