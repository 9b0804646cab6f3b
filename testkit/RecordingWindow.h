#pragma once

#include "search/WindowOperations.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Window operations for tests: keeps what a real main window would show (control texts, the
// lines of list box 1000 and its selection, check box 1018, drop-down 1019) and the ordered
// log of every call, e.g. "SetDlgItemText 1005 Searching Network for Devices...". Calls from
// any thread take effect one at a time, as on a window's thread. Tests wait for a condition
// with WaitUntil instead of sleeping.
class CRecordingWindow final : public CWindowOperations
{
public:
    struct Call
    {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };

    // What the window shows; handed to predicates and observers under the window's lock.
    struct State
    {
        std::map<int, std::string> texts;
        std::vector<std::string> lines;
        std::vector<std::string> tips; // one per line, empty for none
        int selectedLine = -1;
        int check = 0;
        std::vector<std::string> comboEntries;
        int comboSelection = -1;
        std::vector<Call> log;

        std::string Text(int id) const;
        // How many log entries equal `call` exactly.
        int Count(const std::string& call) const;
    };
    using Predicate = std::function<bool(const State&)>;
    // `call` is the text the call logs; `applied` tells which of its two looks this is.
    using Observer = std::function<void(const std::string& call, bool applied, const State& state)>;

    // Starts with the texts the main window's template gives: "Stop Search" on 1004 and
    // "Selected Device: " on 1012.
    CRecordingWindow();

    // The log text of SetDlgItemText(id, text).
    static std::string SetTextCall(int id, const std::string& text);

    void Apply(CWindowCall& call) override;

    // The user's own doings: they raise no handler (the test calls one) and are not logged.
    void UserSelectLine(int index);
    void UserTypeText(int id, const std::string& text);

    // Runs twice for every call, on the calling thread while the call holds the window: on the
    // state as any reader found it just before the call, and on the state it left. Lets a
    // test check an invariant at every moment a reader could look.
    void SetObserver(Observer observer);

    // Copies of what the window shows now.
    State Snapshot() const;
    std::vector<std::string> Log() const;
    std::string Text(int id) const;
    std::vector<std::string> Lines() const;
    int SelectedLine() const;

    // True as soon as `predicate` holds; false when `timeout` passed first.
    bool WaitUntil(const Predicate& predicate, std::chrono::milliseconds timeout) const;
    bool WaitForText(int id, const std::string& text, std::chrono::milliseconds timeout) const;
    // Until `call` stands in the log at least `count` times.
    bool WaitForCall(const std::string& call, int count, std::chrono::milliseconds timeout) const;

private:
    // Changes the state as `call` would and leaves a read's result in it; `m_Lock` is held.
    void Change(CWindowCall& call);

    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    State m_State;
    Observer m_Observer;
};
