#pragma once

#include "search/WindowOperations.h"

#include <memory>
#include <mutex>

// Stands between the workers and the real window operations. Once closed it drops every call
// (reads give empty text, -1, or an unticked box), so a worker that outlives the window never
// reaches it. Closing never waits: a call already under way keeps its own share of the window
// operations and finishes on them.
class CWindowGate final : public CWindowOperations
{
public:
    explicit CWindowGate(std::shared_ptr<CWindowOperations> window);

    void Close();
    bool IsClosed() const;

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
    // The window operations, or null once closed.
    std::shared_ptr<CWindowOperations> Target() const;

    mutable std::mutex m_Lock;
    std::shared_ptr<CWindowOperations> m_pWindow;
};
