/*
 * Stands in for a dialog window by keeping its control texts, device line count, selections and
 * check state in memory. The workers write through the overridden methods, and Text and LineCount
 * read the outcome back. Every method takes m_Lock, which is not recursive, so none of them may
 * call another while holding it.
 */
#include "cli/ConsoleWindow.h"

#include "search/ControlIds.h"

#include <algorithm>
#include <cstring>

void CConsoleWindow::SetDlgItemText(int id, const std::string& text)
{
    std::lock_guard lock(m_Lock);
    m_Texts[id] = text;
}

int CConsoleWindow::GetDlgItemText(int id, char* buffer, int capacity)
{
    // The terminator needs one byte; with a capacity of 0, capacity - 1 would turn into a huge
    // size_t below and nothing would be cut.
    if (!buffer || capacity <= 0)
        return 0;
    std::lock_guard lock(m_Lock);
    const auto found = m_Texts.find(id);
    const std::string text = found == m_Texts.end() ? std::string() : found->second;
    // "hello" with a capacity of 4 is cut to "hel" and returns 3.
    const auto length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

void CConsoleWindow::AddDeviceLine(const std::string&)
{
    std::lock_guard lock(m_Lock);
    ++m_nLines;
}

void CConsoleWindow::SelectDeviceLine(int index)
{
    std::lock_guard lock(m_Lock);
    m_nSelectedLine = index >= 0 && index < m_nLines ? index : -1;
}

int CConsoleWindow::GetSelectedDeviceLine()
{
    std::lock_guard lock(m_Lock);
    return m_nSelectedLine;
}

void CConsoleWindow::ResetDeviceLines()
{
    std::lock_guard lock(m_Lock);
    m_nLines = 0;
    m_nSelectedLine = -1;
}

int CConsoleWindow::GetCheck()
{
    std::lock_guard lock(m_Lock);
    return m_nCheck;
}

void CConsoleWindow::SetCheck(int state)
{
    std::lock_guard lock(m_Lock);
    m_nCheck = state;
}

int CConsoleWindow::AddString(const std::string& text)
{
    std::lock_guard lock(m_Lock);
    const auto place = std::upper_bound(m_ComboEntries.begin(), m_ComboEntries.end(), text);
    // Taken before the insertion, which may invalidate the iterator. An equal entry goes after its
    // twin: "b" added to a, b, c gets index 2.
    const auto index = place - m_ComboEntries.begin();
    m_ComboEntries.insert(place, text);
    return static_cast<int>(index);
}

void CConsoleWindow::SetCurSel(int index)
{
    std::lock_guard lock(m_Lock);
    m_nComboSelection = index >= 0 && index < static_cast<int>(m_ComboEntries.size()) ? index : -1;
}

int CConsoleWindow::GetCurSel()
{
    std::lock_guard lock(m_Lock);
    return m_nComboSelection;
}

std::string CConsoleWindow::Text(int id) const
{
    std::lock_guard lock(m_Lock);
    const auto found = m_Texts.find(id);
    return found == m_Texts.end() ? std::string() : found->second;
}

int CConsoleWindow::LineCount() const
{
    std::lock_guard lock(m_Lock);
    return m_nLines;
}
