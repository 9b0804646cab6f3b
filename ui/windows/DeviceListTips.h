#pragma once

#include "ui/windows/Win32.h"

#include <string>

class CWin32WindowOperations;

// The device list's tooltip: over a line with words (its marks explained), those words; over a
// line without them, or below the lines, nothing. One tool covers the whole list box, and its
// text is asked for each time it shows, so it always follows the list as it is now.
class CDeviceListTips
{
public:
    // `owner` gets the tooltip's notifications; the list and the operations outlive this.
    CDeviceListTips(HWND owner, HWND list, const CWin32WindowOperations& operations);
    ~CDeviceListTips();
    CDeviceListTips(const CDeviceListTips&) = delete;
    CDeviceListTips& operator=(const CDeviceListTips&) = delete;

    HWND Tooltip() const { return m_hTip; }
    // The words of the line at `point`, in the list's client coordinates; empty for none.
    std::wstring TipAt(POINT point) const;
    // The pointer moved over the list: another line under it takes down the old line's tip.
    void OnMouseMove(POINT point);
    // The owner's WM_NOTIFY; true when it was the tooltip asking for its text.
    bool OnNotify(LPARAM lParam);

private:
    int LineAt(POINT point) const; // -1 below the lines

    const HWND m_hList;
    const CWin32WindowOperations& m_Operations;
    HWND m_hTip = nullptr;
    int m_nLineUnderPointer = -1;
    std::wstring m_Shown; // the text handed to the tooltip, kept while it shows
};
