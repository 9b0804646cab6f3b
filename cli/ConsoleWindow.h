#pragma once

#include "search/WindowOperations.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

// The window operations for a console: the same workers as the window's report here. Controls
// are kept in memory, where the command line reads the status text an action left; what it
// prints as progress comes from the values the core reports, not from these texts.
// Thread-safe: calls run on the calling thread, one at a time.
class CConsoleWindow : public CWindowOperations
{
public:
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

private:
    mutable std::mutex m_Lock;
    std::map<int, std::string> m_Texts;
    int m_nLines = 0; // the lines themselves are never read back
    std::vector<std::string> m_ComboEntries;
    int m_nSelectedLine = -1;
    int m_nComboSelection = -1;
    int m_nCheck = 0;
};
