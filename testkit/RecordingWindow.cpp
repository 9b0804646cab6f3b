/*
 * Plays the main window in memory. Apply turns a CWindowCall into its log text, lets Change carry
 * it out on m_State and then appends the text to the log, with the observer called before and
 * after, all under m_Lock. The User methods alter the same state but leave the log and the
 * observer alone. Both paths notify m_Changed, which wakes WaitUntil and the two waits built on
 * it. Readers return copies made under the lock, so a result stays valid while other threads go on
 * calling.
 */
#include "testkit/RecordingWindow.h"

#include "model/DialogTemplates.h"
#include "model/DropDownOrder.h"
#include "search/ControlIds.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// An id that was never set reads as "", so a caller cannot tell it from one whose text was set to
// "".
std::string CRecordingWindow::State::Text(int id) const
{
    const auto found = texts.find(id);
    return found == texts.end() ? std::string() : found->second;
}

// Compares whole log texts, so an entry with a tip matches only when `call` includes the " | tip:
// " part too.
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

namespace
{
// How each operation stands in the log: its name, then which of its arguments follow.
struct LogForm
{
    const char* pszName;
    bool bId;
    bool bValue;
    bool bText;
};

// In the order of CWindowCall::Kind.
constexpr LogForm LOG_FORMS[] = {
    {"SetDlgItemText", true, false, true},     {"GetDlgItemText", true, false, false},
    {"AddDeviceLine", false, false, true},     {"SetDeviceLine", false, true, true},
    {"SelectDeviceLine", false, true, false},  {"GetSelectedDeviceLine", false, false, false},
    {"ResetDeviceLines", false, false, false}, {"GetCheck", false, false, false},
    {"SetCheck", false, true, false},          {"AddString", false, false, true},
    {"SetCurSel", false, true, false},         {"GetCurSel", false, false, false},
};
// Holds the table to one row for each kind as long as GetCurSel stays the last one. It checks only
// the number of rows: LogText indexes by kind, so a new kind needs its row at the matching place.
static_assert(std::size(LOG_FORMS) == static_cast<std::size_t>(CWindowCall::Kind::GetCurSel) + 1);

// Joins the name and the chosen arguments in the fixed order id, value, text. SetDeviceLine with
// value 2, text "abc" and tip "t" gives "SetDeviceLine 2 abc | tip: t". Count compares these
// strings exactly, so a change of format changes what tests must look for.
std::string LogText(const CWindowCall& call)
{
    const LogForm& form = LOG_FORMS[static_cast<std::size_t>(call.kind)];
    std::string text = form.pszName;
    if (form.bId)
        text += " " + std::to_string(call.nId);
    if (form.bValue)
        text += " " + std::to_string(call.nValue);
    if (form.bText)
        text += " " + call.strText;
    if (!call.strTip.empty())
        text += " | tip: " + call.strTip;
    return text;
}

// Like a list box, an index with no entry leaves no selection.
int Selection(int index, std::size_t count)
{
    // With 3 entries, 2 stays 2, while 3 and -1 both give -1; with no entries the answer is -1 for
    // any index.
    return index >= 0 && static_cast<std::size_t>(index) < count ? index : -1;
}
} // namespace

// Goes through the same LogText as Apply, so an expected text cannot drift from the logged one.
std::string CRecordingWindow::SetTextCall(int id, const std::string& text)
{
    return LogText({.kind = CWindowCall::Kind::SetDlgItemText, .nId = id, .strText = text});
}

void CRecordingWindow::Apply(CWindowCall& call)
{
    std::lock_guard lock(m_Lock);
    std::string logged = LogText(call);
    // The observer runs with m_Lock held, and std::mutex is not recursive: it must read the state
    // it is handed and not call this window's locking methods, or it would deadlock. At this first
    // look the log does not hold the call yet.
    if (m_Observer)
        m_Observer(logged, false, m_State);
    Change(call);
    m_State.log.push_back(Call{std::move(logged), std::chrono::steady_clock::now()});
    // `logged` has been moved into the log by now, so the text is taken from the entry itself.
    if (m_Observer)
        m_Observer(m_State.log.back().text, true, m_State);
    m_Changed.notify_all();
}

void CRecordingWindow::Change(CWindowCall& call)
{
    using Kind = CWindowCall::Kind;
    switch (call.kind)
    {
    case Kind::SetDlgItemText:
        m_State.texts[call.nId] = call.strText;
        break;
    case Kind::GetDlgItemText:
        // Without a buffer or room for the terminator nothing is written, and nResult keeps the
        // value the caller gave it.
        if (call.pBuffer && call.nCapacity > 0)
        {
            const std::string text = m_State.Text(call.nId);
            // One place is kept for the terminator: "Searching" into a capacity of 5 gives "Sear"
            // and a result of 4.
            call.nResult = static_cast<int>(std::min<std::size_t>(text.size(), call.nCapacity - 1));
            std::memcpy(call.pBuffer, text.data(), static_cast<std::size_t>(call.nResult));
            call.pBuffer[call.nResult] = '\0';
        }
        break;
    case Kind::AddDeviceLine:
        // Lines and tips grow, change and are cleared together, so one index serves both.
        m_State.lines.push_back(call.strText);
        m_State.tips.push_back(call.strTip);
        break;
    case Kind::SetDeviceLine:
        // An index with no line changes nothing, though Apply still logs the call.
        if (Selection(call.nValue, m_State.lines.size()) >= 0)
        {
            m_State.lines[static_cast<std::size_t>(call.nValue)] = call.strText;
            m_State.tips[static_cast<std::size_t>(call.nValue)] = call.strTip;
        }
        break;
    case Kind::SelectDeviceLine:
        m_State.selectedLine = Selection(call.nValue, m_State.lines.size());
        break;
    case Kind::GetSelectedDeviceLine:
        call.nResult = m_State.selectedLine;
        break;
    case Kind::ResetDeviceLines:
        m_State.lines.clear();
        m_State.tips.clear();
        // The old index would otherwise point into an emptied list.
        m_State.selectedLine = -1;
        break;
    case Kind::GetCheck:
        call.nResult = m_State.check;
        break;
    case Kind::SetCheck:
        m_State.check = call.nValue;
        break;
    case Kind::AddString:
    {
        // The entry goes where the main window's template puts it, and a selection moves with
        // its entry.
        auto& entries = m_State.comboEntries;
        const model::ControlTemplate* combo =
            model::FindControl(model::MainDialogTemplate(), IDC_ACTION_COMBO);
        call.nResult = model::DropDownInsertIndex(
            entries, call.strText, combo && Has(combo->notes, model::ControlNote::Sorted));
        // The index must lie between 0 and the number of entries, where the latter appends.
        entries.insert(entries.begin() + call.nResult, call.strText);
        // With entry 1 selected, an insertion at 0 or 1 moves the selection to 2, and one at 2
        // leaves it. No selection, -1, is below any valid index and so stays -1.
        if (m_State.comboSelection >= call.nResult)
            ++m_State.comboSelection;
        break;
    }
    case Kind::SetCurSel:
        m_State.comboSelection = Selection(call.nValue, m_State.comboEntries.size());
        break;
    case Kind::GetCurSel:
        call.nResult = m_State.comboSelection;
        break;
    }
}

// Notifies although nothing is logged, so a test waiting on the selection wakes at once.
void CRecordingWindow::UserSelectLine(int index)
{
    std::lock_guard lock(m_Lock);
    m_State.selectedLine = Selection(index, m_State.lines.size());
    m_Changed.notify_all();
}

void CRecordingWindow::UserTypeText(int id, const std::string& text)
{
    std::lock_guard lock(m_Lock);
    m_State.texts[id] = text;
    m_Changed.notify_all();
}

// Taking the lock keeps a change of observer from falling between the two looks of one call. An
// empty function switches observing off.
void CRecordingWindow::SetObserver(Observer observer)
{
    std::lock_guard lock(m_Lock);
    m_Observer = std::move(observer);
}

// One copy under one lock shows all fields at the same moment; separate calls to Text and Lines
// may straddle a change.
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

// The predicate is tested before any waiting, so a condition that already holds returns at once,
// and once more when time runs out. It runs under m_Lock and must not call the locking methods.
bool CRecordingWindow::WaitUntil(const Predicate& predicate,
                                 std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_Lock);
    return m_Changed.wait_for(lock, timeout, [&] { return predicate(m_State); });
}

// Sees only the text standing when the waiter wakes; one that is quickly replaced can be missed.
// WaitForCall does not have this limit, as log entries are never removed.
bool CRecordingWindow::WaitForText(int id, const std::string& text,
                                   std::chrono::milliseconds timeout) const
{
    return WaitUntil([&](const State& state) { return state.Text(id) == text; }, timeout);
}

// Counts from the window's creation, not from the start of the wait: to wait for a second
// identical call, pass 2.
bool CRecordingWindow::WaitForCall(const std::string& call, int count,
                                   std::chrono::milliseconds timeout) const
{
    return WaitUntil([&](const State& state) { return state.Count(call) >= count; }, timeout);
}
