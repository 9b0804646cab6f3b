#pragma once

// Drives a running parvex.exe from outside, the way a user's input reaches it: clicks and keys
// as the messages Windows makes of them, posted to the window that would get them, and every
// check read back from the controls through the Windows API.

#include "ui/windows/Win32.h"

#include <chrono>
#include <functional>
#include <string>

namespace driver
{
using namespace std::chrono_literals;

// Polls `done` until it holds or `timeout` passes; returns the last answer.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s);

// The visible top-level window of process `pid` with this caption; nullptr when none.
HWND FindWindowOf(DWORD pid, const std::string& caption);
// The same, waited for up to `timeout`, as a program that has just started opens it.
HWND WaitForWindowOf(DWORD pid, const std::string& caption, std::chrono::milliseconds timeout);
// A visible window that `owner` owns (a dialog or message box opened over it).
HWND FindOwnedWindow(HWND owner);

std::string Text(HWND window);
std::string ItemText(HWND dialog, int id);
// The same in UTF-16, as the window holds them: every character as it is shown.
std::wstring WideText(HWND window);
std::wstring WideItemText(HWND dialog, int id);
// All texts of a window's children, one a line, for a message box's message.
std::string ChildTexts(HWND window);

int LineCount(HWND list);
std::string Line(HWND list, int index);
std::wstring WideLine(HWND list, int index);
// What the clipboard holds as CF_UNICODETEXT; empty when it holds none or is busy.
std::wstring ClipboardText();

// A point inside line `index` of a list box, in its client coordinates.
POINT LinePoint(HWND list, int index);
// A point below the last line (the list must have room there).
POINT BlankPoint(HWND list);

// Mouse input as the system posts it.
void Click(HWND window, POINT at);
void DoubleClick(HWND window, POINT at);
// A push button or check box clicked by the user (BM_CLICK makes the same mouse messages).
void ClickButton(HWND dialog, int id);

// The window of the program's window thread that has the keyboard focus.
HWND FocusOf(HWND window);
// A key pressed and released while the focus is where it is.
void PressKey(HWND window, WORD key);
// Characters typed one by one, each to the control that has the focus at that moment.
void Type(HWND window, const std::string& text);
// An address typed into an IPv4 address control, field by field as a user who clicks into
// each field does.
void TypeAddress(HWND addressControl, const std::string& dotted);
} // namespace driver
