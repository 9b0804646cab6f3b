#include "ui/windows/ControlStyles.h"

namespace
{
DWORD StaticAlignment(ControlNote style)
{
    if (Has(style, ControlNote::TextCentred))
        return SS_CENTER;
    if (Has(style, ControlNote::TextRight))
        return SS_RIGHT;
    return SS_LEFT;
}
} // namespace

Win32ControlStyle ControlStyleOf(const ControlTemplate& control)
{
    const ControlNote notes = control.notes;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (Has(notes, ControlNote::TabStop))
        style |= WS_TABSTOP;
    if (Has(notes, ControlNote::VerticalScrollBar))
        style |= WS_VSCROLL;
    if (Has(notes, ControlNote::Border))
        style |= WS_BORDER;

    switch (control.kind)
    {
    case ControlKind::ListBox:
        // Reports selection changes and double-clicks; lines stay in the order added, and the
        // height is the template's, not cut down to whole lines.
        return {L"LISTBOX", style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0};
    case ControlKind::Edit:
        if (Has(notes, ControlNote::ReadOnly))
            style |= ES_READONLY;
        if (Has(notes, ControlNote::ScrollsSideways))
            style |= ES_AUTOHSCROLL;
        return {L"EDIT", style | ES_LEFT, 0};
    case ControlKind::PushButton:
        return {L"BUTTON", style | BS_PUSHBUTTON, 0};
    case ControlKind::DefPushButton:
        return {L"BUTTON", style | BS_DEFPUSHBUTTON, 0};
    case ControlKind::GroupBox:
        return {L"BUTTON", style | BS_GROUPBOX, 0};
    case ControlKind::Static:
        // Texts are shown as they are: an ampersand in a device's description is no access key.
        return {L"STATIC", style | StaticAlignment(notes) | SS_NOPREFIX, 0};
    case ControlKind::CheckBox:
        return {L"BUTTON", style | BS_AUTOCHECKBOX, 0};
    case ControlKind::DropDownList:
        if (Has(notes, ControlNote::Sorted))
            style |= CBS_SORT;
        return {L"COMBOBOX", style | CBS_DROPDOWNLIST, 0};
    case ControlKind::Icon:
        return {L"STATIC", style | SS_ICON, 0};
    case ControlKind::IPAddress:
        return {WC_IPADDRESSW, style, 0};
    }
    return {L"STATIC", style, 0};
}

DWORD DialogStyleOf(const DialogTemplate& dialog)
{
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
    if (Has(dialog.notes, DialogNote::CentredOnScreen))
        style |= DS_CENTER;
    if (Has(dialog.notes, DialogNote::MinimiseButton))
        style |= WS_MINIMIZEBOX;
    return style;
}

DWORD DialogExStyleOf(const DialogTemplate& dialog)
{
    return Has(dialog.notes, DialogNote::TaskBarWindow) ? WS_EX_APPWINDOW : 0;
}
