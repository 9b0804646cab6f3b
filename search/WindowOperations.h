#pragma once

#include <memory>
#include <string>

class CWindowCallQueue;

// On Windows, user32 makes macros of two of these names: a file that sees both the Windows API
// and this interface includes the Windows headers through platform/WindowsHeaders.h.

// One call of the window operations as a value, so that a window takes every operation through
// one function and a gate or a queue carries any of them alike.
struct CWindowCall
{
    enum class Kind
    {
        SetDlgItemText,
        GetDlgItemText,
        AddDeviceLine,
        SetDeviceLine,
        SelectDeviceLine,
        GetSelectedDeviceLine,
        ResetDeviceLines,
        GetCheck,
        SetCheck,
        AddString,
        SetCurSel,
        GetCurSel
    };

    Kind kind;
    int nId = 0;             // the control of a text call
    int nValue = 0;          // the index or state a call sets
    std::string strText{};   // the text a call writes
    std::string strTip{};    // a device line's tooltip; empty for none
    char* pBuffer = nullptr; // where GetDlgItemText copies, at most nCapacity - 1 characters
    int nCapacity = 0;
    // What a read returns; a call that is dropped keeps the value it was made with.
    int nResult = 0;
};

// The only way the core reads and changes the main window's controls. The core calls them
// through CWindowGate, from any thread; a window whose controls belong to one thread gives the
// gate its call queue, and then its own operations run on that thread alone. A selection made
// or cleared here never raises the window's selection-change handler.
class CWindowOperations
{
public:
    virtual ~CWindowOperations() = default;

    // The queue that carries other threads' calls to the window's thread; null when any
    // thread may apply the operations itself.
    virtual std::shared_ptr<CWindowCallQueue> CallQueue() { return nullptr; }

    // Every operation below comes here: a window carries out `call` and leaves a read's result
    // in it, or drops it untouched.
    virtual void Apply(CWindowCall& call) = 0;

    // Any control, by identifier.
    void SetDlgItemText(int id, const std::string& text);
    // Copies at most capacity - 1 characters and a zero byte; returns the characters copied.
    int GetDlgItemText(int id, char* buffer, int capacity);

    // List box 1000. A line's tooltip shows when the pointer rests on it; empty means none.
    void AddDeviceLine(const std::string& text, const std::string& tip = {});
    // Rewrites the line at `index` in place: it keeps its place and its selection, and the
    // other lines are not redrawn. An index with no line changes nothing.
    void SetDeviceLine(int index, const std::string& text, const std::string& tip = {});
    void SelectDeviceLine(int index);
    int GetSelectedDeviceLine(); // -1 when no line is selected
    void ResetDeviceLines();

    // Check box 1018.
    int GetCheck();
    void SetCheck(int state);

    // Drop-down list 1019.
    int AddString(const std::string& text);
    void SetCurSel(int index);
    int GetCurSel();

private:
    int Run(CWindowCall call);
};
