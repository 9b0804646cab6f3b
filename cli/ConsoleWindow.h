#pragma once

#include "search/WindowOperations.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// The window operations for a console: the same workers as the window's report here. Controls
// are kept in memory; every status text goes to a sink (standard error, or nowhere).
// Thread-safe: calls run on the calling thread, one at a time.
class CConsoleWindow : public CWindowOperations
{
public:
    using StatusSink = std::function<void(const std::string& status, int devicesListed)>;

    explicit CConsoleWindow(StatusSink sink = {});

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

    std::string Text(int id) const;
    int LineCount() const;

    // Search cycles begun so far. Each cycle writes its searching text, then the same text
    // again after its send or the failure text: a searching text right after a cycle's first
    // one is not a new cycle.
    int CyclesBegun() const;

private:
    mutable std::mutex m_Lock;
    StatusSink m_Sink;
    std::map<int, std::string> m_Texts;
    int m_nLines = 0; // the lines themselves are never read back
    std::vector<std::string> m_ComboEntries;
    int m_nSelectedLine = -1;
    int m_nComboSelection = -1;
    int m_nCheck = 0;
    int m_nCycles = 0;
    bool m_bLastWasCycleStart = false;
};
