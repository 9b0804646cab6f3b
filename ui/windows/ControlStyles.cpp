#include "ui/windows/ControlStyles.h"

namespace
{
DWORD StaticAlignment(unsigned style)
{
    if (style & CS_ALIGN_CENTER)
        return SS_CENTER;
    if (style & CS_ALIGN_RIGHT)
        return SS_RIGHT;
    return SS_LEFT;
}
} // namespace

Win32ControlStyle ControlStyleOf(const ControlTemplate& control)
{
    const unsigned notes = control.nStyle;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (notes & CS_TABSTOP)
        style |= WS_TABSTOP;
    if (notes & CS_VSCROLL)
        style |= WS_VSCROLL;
    if (notes & CS_BORDER)
        style |= WS_BORDER;

    switch (control.kind)
    {
    case ControlKind::ListBox:
        // Reports selection changes and double-clicks; lines stay in the order added, and the
        // height is the template's, not cut down to whole lines.
        return {L"LISTBOX", style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0};
    case ControlKind::Edit:
        if (notes & CS_READONLY)
            style |= ES_READONLY;
        if (notes & CS_AUTO_HSCROLL)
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
        if (notes & CS_SORTED)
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
    if (dialog.nStyle & DS_CENTRED)
        style |= DS_CENTER;
    if (dialog.nStyle & DS_MINIMIZE_BOX)
        style |= WS_MINIMIZEBOX;
    return style;
}

DWORD DialogExStyleOf(const DialogTemplate& dialog)
{
    return (dialog.nStyle & DS_APP_WINDOW) ? WS_EX_APPWINDOW : 0;
}
