/*
 * Finds another process's windows, puts mouse and key input into their message queues and reads
 * their texts back by messages. Clicks and key presses are posted, so these calls return before
 * the program has acted, and a check that follows needs WaitUntil. Type sends its characters
 * instead, because each may move the focus that decides where the next one goes. Window searches
 * return nullptr when nothing matches.
 */
#include "testkit/WindowDriver.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace driver
{
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        // Asks once more at the deadline, so a condition that came true during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

namespace
{
// Carries the criteria and the result through EnumWindows' LPARAM, since its callback is a plain
// function pointer and cannot capture. It can live on the caller's stack because EnumWindows
// returns only after the last callback.
struct WindowSearch
{
    DWORD pid;
    HWND owner;
    std::string caption;
    HWND found = nullptr;
};
} // namespace

HWND FindWindowOf(DWORD pid, const std::string& caption)
{
    WindowSearch search{pid, nullptr, caption};
    ::EnumWindows(
        [](HWND window, LPARAM parameter)
        {
            auto* search = reinterpret_cast<WindowSearch*>(parameter);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(window, &pid);
            // The caption comes last because Text sends a message and waits for the answer:
            // windows of other processes, which might be hung, are never asked.
            if (pid != search->pid || !::IsWindowVisible(window) || Text(window) != search->caption)
                return TRUE;
            search->found = window;
            // FALSE ends the enumeration, so the first match is the one returned.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForWindowOf(DWORD pid, const std::string& caption, std::chrono::milliseconds timeout)
{
    HWND window = nullptr;
    WaitUntil([&] { return (window = FindWindowOf(pid, caption)) != nullptr; }, timeout);
    return window;
}

HWND FindOwnedWindow(HWND owner)
{
    WindowSearch search{0, owner, {}};
    ::EnumWindows(
        [](HWND window, LPARAM parameter)
        {
            auto* search = reinterpret_cast<WindowSearch*>(parameter);
            // The owner must not be null: GetWindow gives null for a window without an owner, so
            // any visible unowned window would match.
            if (::GetWindow(window, GW_OWNER) != search->owner || !::IsWindowVisible(window))
                return TRUE;
            search->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Sends WM_GETTEXT itself because GetWindowText does not fetch the text of a control in another
// process. The buffer has one place more for the terminator, and the result is cut to the number
// of characters copied: "Stop" needs 5 places and returns 4.
std::string Text(HWND window)
{
    const int length = static_cast<int>(::SendMessageA(window, WM_GETTEXTLENGTH, 0, 0));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::string ItemText(HWND dialog, int id)
{
    return Text(::GetDlgItem(dialog, id));
}

std::wstring WideText(HWND window)
{
    const int length = static_cast<int>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

std::wstring WideItemText(HWND dialog, int id)
{
    return WideText(::GetDlgItem(dialog, id));
}

std::wstring ClipboardText()
{
    std::wstring text;
    // Nothing to close when opening failed; past this point the clipboard must be closed again, or
    // other programs could not open it.
    if (!::OpenClipboard(nullptr))
        return text;
    if (const HANDLE data = ::GetClipboardData(CF_UNICODETEXT))
    {
        if (const auto* locked = static_cast<const wchar_t*>(::GlobalLock(data)))
        {
            // Copied while the memory is locked, as the pointer is not valid beyond that.
            text = locked;
            ::GlobalUnlock(data);
        }
    }
    ::CloseClipboard();
    return text;
}

// Covers direct children only, in their Z order; a child without text adds an empty line.
std::string ChildTexts(HWND window)
{
    std::string texts;
    for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        texts += Text(child) + "\n";
    return texts;
}

int LineCount(HWND list)
{
    return static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
}

std::wstring WideLine(HWND list, int index)
{
    // Asked in UTF-16: between processes, the system hands list box texts over as such.
    const LRESULT length = ::SendMessageW(list, LB_GETTEXTLEN, index, 0);
    // The list box answers LB_ERR, which is negative, for an index it does not have.
    if (length < 0)
        return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        ::SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    // The line may have gone between the two messages; the error then becomes an empty text
    // instead of a huge size.
    text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
    return text;
}

// Characters below 0x100 keep their value as one byte and others become '?': U+00E9 gives the byte
// 0xE9, U+20AC gives '?'.
std::string Line(HWND list, int index)
{
    std::string narrow;
    for (const wchar_t c : WideLine(list, index))
        narrow += c < 0x100 ? static_cast<char>(c) : '?';
    return narrow;
}

POINT LinePoint(HWND list, int index)
{
    const int height = static_cast<int>(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    const int top = static_cast<int>(::SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    return {10, (index - top) * height + height / 2};
}

POINT BlankPoint(HWND list)
{
    RECT client{};
    ::GetClientRect(list, &client);
    return {client.right / 2, client.bottom - 10};
}

void Click(HWND window, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::PostMessageA(window, WM_LBUTTONUP, 0, where);
}

// Windows replaces the second press of a double click with WM_LBUTTONDBLCLK, hence one
// WM_LBUTTONDOWN but two releases.
void DoubleClick(HWND window, POINT at)
{
    const LPARAM where = MAKELPARAM(at.x, at.y);
    ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    ::PostMessageA(window, WM_LBUTTONUP, 0, where);
    ::PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, where);
    ::PostMessageA(window, WM_LBUTTONUP, 0, where);
}

void ClickButton(HWND dialog, int id)
{
    ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// GetFocus knows only the calling thread's focus, so the window's own thread is asked.
HWND FocusOf(HWND window)
{
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is set.
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

void PressKey(HWND window, WORD key)
{
    HWND focus = FocusOf(window);
    if (!focus)
        focus = window;
    // The scan code goes into bits 16 to 23 above a repeat count of 1; the release also sets bits
    // 30 and 31, for a key that was down and is going up. Tab, scan code 0x0F, gives 0x000F0001
    // and then 0xC00F0001.
    const UINT scan = ::MapVirtualKeyA(key, MAPVK_VK_TO_VSC);
    ::PostMessageA(focus, WM_KEYDOWN, key, 1 | (scan << 16));
    // F1 from the keyboard also comes as this message, which the window's default handling
    // turns into WM_HELP (Windows and wine post it with the key).
    constexpr UINT WM_KEYF1 = 0x004D;
    if (key == VK_F1)
        ::PostMessageA(focus, WM_KEYF1, 0, 0);
    ::PostMessageA(focus, WM_KEYUP, key, 1 | (scan << 16) | (3u << 30));
}

void TypeAddress(HWND addressControl, const std::string& dotted)
{
    ::SendMessageA(addressControl, IPM_CLEARADDRESS, 0, 0);
    std::size_t field = 0;
    std::size_t from = 0;
    // At most four fields are filled. An empty part, as in "1..2.3", types nothing but still uses
    // up its field.
    while (field < 4 && from <= dotted.size())
    {
        const std::size_t dot = std::min(dotted.find('.', from), dotted.size());
        ::SendMessageA(addressControl, IPM_SETFOCUS, field, 0);
        // The focus message was sent, not posted, so the focus has moved by the time Type looks it
        // up.
        Type(addressControl, dotted.substr(from, dot - from));
        from = dot + 1;
        ++field;
    }
}

void Type(HWND window, const std::string& text)
{
    // The timeout limits a hung program to 5 seconds per character, and the outcome is ignored, so
    // only reading the control back shows what arrived.
    for (const char c : text)
    {
        // Sent, not posted: the control that takes the next character is the one that has
        // the focus once this one has been handled.
        DWORD_PTR ignored = 0;
        ::SendMessageTimeoutA(FocusOf(window), WM_CHAR, static_cast<unsigned char>(c), 1,
                              SMTO_NORMAL, 5000, &ignored);
    }
}
} // namespace driver
