#pragma once

#include <memory>
#include <string>

class CWindowCallQueue;

// On Windows, user32 makes macros of two of these names: a file that sees both the Windows API
// and this interface includes the Windows headers through platform/WindowsHeaders.h.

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

    // Any control, by identifier.
    virtual void SetDlgItemText(int id, const std::string& text) = 0;
    // Copies at most capacity - 1 characters and a zero byte; returns the characters copied.
    virtual int GetDlgItemText(int id, char* buffer, int capacity) = 0;

    // List box 1000.
    virtual void AddDeviceLine(const std::string& text) = 0;
    virtual void SelectDeviceLine(int index) = 0;
    virtual int GetSelectedDeviceLine() = 0; // -1 when no line is selected
    virtual void ResetDeviceLines() = 0;

    // Check box 1018.
    virtual int GetCheck() = 0;
    virtual void SetCheck(int state) = 0;

    // Drop-down list 1019.
    virtual int AddString(const std::string& text) = 0;
    virtual void SetCurSel(int index) = 0;
    virtual int GetCurSel() = 0;
};
