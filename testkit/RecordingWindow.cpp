#include "testkit/RecordingWindow.h"

#include "model/DialogTemplates.h"
#include "model/DropDownOrder.h"
#include "search/ControlIds.h"

#include <algorithm>
#include <cstring>

std::string CRecordingWindow::State::Text(int id) const
{
    const auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
}

int CRecordingWindow::State::Count(const std::string& call) const
{
    return static_cast<int>(std::count_if(log.begin(), log.end(),
                                          [&](const Call& entry) { return entry.text == call; }));
}

CRecordingWindow::CRecordingWindow()
{
    m_State.texts[IDC_SEARCH_BUTTON] = "Stop Search";
    m_State.texts[IDC_DETAILS_CAPTION] = "Selected Device: ";
}

void CRecordingWindow::Before(const std::string& call)
{
    if (m_Observer)
        m_Observer(call, false, m_State);
}

void CRecordingWindow::Record(std::string call)
{
    m_State.log.push_back(Call{std::move(call), std::chrono::steady_clock::now()});
    if (m_Observer)
        m_Observer(m_State.log.back().text, true, m_State);
    m_Changed.notify_all();
}

std::string CRecordingWindow::SetTextCall(int id, const std::string& text)
{
    return "SetDlgItemText " + std::to_string(id) + " " + text;
}

void CRecordingWindow::SetDlgItemText(int id, const std::string& text)
{
    std::lock_guard lock(m_Lock);
    std::string call = SetTextCall(id, text);
    Before(call);
    m_State.texts[id] = text;
    Record(std::move(call));
}

int CRecordingWindow::GetDlgItemText(int id, char* buffer, int capacity)
{
    std::lock_guard lock(m_Lock);
    std::string call = "GetDlgItemText " + std::to_string(id);
    Before(call);
    int copied = 0;
    if (buffer && capacity > 0)
    {
        const std::string text = m_State.Text(id);
        copied = static_cast<int>(std::min<std::size_t>(text.size(), capacity - 1));
        std::memcpy(buffer, text.data(), static_cast<std::size_t>(copied));
        buffer[copied] = '\0';
    }
    Record(std::move(call));
    return copied;
}

void CRecordingWindow::AddDeviceLine(const std::string& text)
{
    std::lock_guard lock(m_Lock);
    std::string call = "AddDeviceLine " + text;
    Before(call);
    m_State.lines.push_back(text);
    Record(std::move(call));
}

void CRecordingWindow::SelectDeviceLine(int index)
{
    std::lock_guard lock(m_Lock);
    std::string call = "SelectDeviceLine " + std::to_string(index);
    Before(call);
    // Like a list box, an index with no line leaves no selection.
    m_State.selectedLine =
        index >= 0 && static_cast<std::size_t>(index) < m_State.lines.size() ? index : -1;
    Record(std::move(call));
}

int CRecordingWindow::GetSelectedDeviceLine()
{
    std::lock_guard lock(m_Lock);
    Before("GetSelectedDeviceLine");
    Record("GetSelectedDeviceLine");
    return m_State.selectedLine;
}

void CRecordingWindow::ResetDeviceLines()
{
    std::lock_guard lock(m_Lock);
    Before("ResetDeviceLines");
    m_State.lines.clear();
    m_State.selectedLine = -1;
    Record("ResetDeviceLines");
}

int CRecordingWindow::GetCheck()
{
    std::lock_guard lock(m_Lock);
    Before("GetCheck");
    Record("GetCheck");
    return m_State.check;
}

void CRecordingWindow::SetCheck(int state)
{
    std::lock_guard lock(m_Lock);
    std::string call = "SetCheck " + std::to_string(state);
    Before(call);
    m_State.check = state;
    Record(std::move(call));
}

int CRecordingWindow::AddString(const std::string& text)
{
    std::lock_guard lock(m_Lock);
    std::string call = "AddString " + text;
    Before(call);
    // The entry goes where the main window's template puts it, and a selection moves with
    // its entry.
    auto& entries = m_State.comboEntries;
    const model::ControlTemplate* combo =
        model::FindControl(model::MainDialogTemplate(), IDC_ACTION_COMBO);
    const int index = model::DropDownInsertIndex(
        entries, text, combo && Has(combo->notes, model::ControlNote::Sorted));
    entries.insert(entries.begin() + index, text);
    if (m_State.comboSelection >= index)
        ++m_State.comboSelection;
    Record(std::move(call));
    return index;
}

void CRecordingWindow::SetCurSel(int index)
{
    std::lock_guard lock(m_Lock);
    std::string call = "SetCurSel " + std::to_string(index);
    Before(call);
    m_State.comboSelection =
        index >= 0 && static_cast<std::size_t>(index) < m_State.comboEntries.size() ? index : -1;
    Record(std::move(call));
}

int CRecordingWindow::GetCurSel()
{
    std::lock_guard lock(m_Lock);
    Before("GetCurSel");
    Record("GetCurSel");
    return m_State.comboSelection;
}

void CRecordingWindow::UserSelectLine(int index)
{
    std::lock_guard lock(m_Lock);
    m_State.selectedLine =
        index >= 0 && static_cast<std::size_t>(index) < m_State.lines.size() ? index : -1;
    m_Changed.notify_all();
}

void CRecordingWindow::UserTypeText(int id, const std::string& text)
{
    std::lock_guard lock(m_Lock);
    m_State.texts[id] = text;
    m_Changed.notify_all();
}

void CRecordingWindow::SetObserver(Observer observer)
{
    std::lock_guard lock(m_Lock);
    m_Observer = std::move(observer);
}

CRecordingWindow::State CRecordingWindow::Snapshot() const
{
    std::lock_guard lock(m_Lock);
    return m_State;
}

std::vector<std::string> CRecordingWindow::Log() const
{
    std::lock_guard lock(m_Lock);
    std::vector<std::string> calls;
    calls.reserve(m_State.log.size());
    for (const Call& call : m_State.log)
        calls.push_back(call.text);
    return calls;
}

std::string CRecordingWindow::Text(int id) const
{
    std::lock_guard lock(m_Lock);
    return m_State.Text(id);
}

std::vector<std::string> CRecordingWindow::Lines() const
{
    std::lock_guard lock(m_Lock);
    return m_State.lines;
}

int CRecordingWindow::SelectedLine() const
{
    std::lock_guard lock(m_Lock);
    return m_State.selectedLine;
}

bool CRecordingWindow::WaitUntil(const Predicate& predicate,
                                 std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, timeout, [&] { return predicate(m_State); });
}

bool CRecordingWindow::WaitForText(int id, const std::string& text,
                                   std::chrono::milliseconds timeout) const
{
    return WaitUntil([&](const State& state) { return state.Text(id) == text; }, timeout);
}

bool CRecordingWindow::WaitForCall(const std::string& call, int count,
                                   std::chrono::milliseconds timeout) const
{
    return WaitUntil([&](const State& state) { return state.Count(call) >= count; }, timeout);
}
