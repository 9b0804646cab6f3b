/*
 * Translates the window model's controls and dialogs into window classes and style bits, without
 * creating anything or keeping state. A control starts from the bits common to all kinds, then its
 * kind picks the class and adds its own; CDialogTemplateBuffer writes the results into the
 * in-memory template.
 */
#include "ui/windows/ControlStyles.h"

namespace
{
DWORD StaticAlignment(model::ControlNote style)
{
    // The alignments are values of one type field, not flags, so just one may be chosen: SS_CENTER
    // (1) with SS_RIGHT (2) would make 3, which is SS_ICON. Centred wins if both notes are set.
    if (Has(style, model::ControlNote::TextCentred))
        return SS_CENTER;
    if (Has(style, model::ControlNote::TextRight))
        return SS_RIGHT;
    return SS_LEFT;
}
} // namespace

Win32ControlStyle ControlStyleOf(const model::ControlTemplate& control)
{
    const model::ControlNote notes = control.notes;
    DWORD style = WS_CHILD | WS_VISIBLE;
    if (Has(notes, model::ControlNote::TabStop))
        style |= WS_TABSTOP;
    if (Has(notes, model::ControlNote::VerticalScrollBar))
        style |= WS_VSCROLL;
    if (Has(notes, model::ControlNote::Border))
        style |= WS_BORDER;

    switch (control.kind)
    {
    case model::ControlKind::ListBox:
        // Reports selection changes and double-clicks; lines stay in the order added, and the
        // height is the template's, not cut down to whole lines.
        return {L"LISTBOX", style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0};
    case model::ControlKind::Edit:
        if (Has(notes, model::ControlNote::ReadOnly))
            style |= ES_READONLY;
        if (Has(notes, model::ControlNote::ScrollsSideways))
            style |= ES_AUTOHSCROLL;
        return {L"EDIT", style | ES_LEFT, 0};
    case model::ControlKind::PushButton:
        return {L"BUTTON", style | BS_PUSHBUTTON, 0};
    case model::ControlKind::DefPushButton:
        return {L"BUTTON", style | BS_DEFPUSHBUTTON, 0};
    case model::ControlKind::GroupBox:
        return {L"BUTTON", style | BS_GROUPBOX, 0};
    case model::ControlKind::Static:
        // Texts are shown as they are: an ampersand in a device's description is no access key.
        return {L"STATIC", style | StaticAlignment(notes) | SS_NOPREFIX, 0};
    case model::ControlKind::CheckBox:
        return {L"BUTTON", style | BS_AUTOCHECKBOX, 0};
    case model::ControlKind::DropDownList:
        if (Has(notes, model::ControlNote::Sorted))
            style |= CBS_SORT;
        return {L"COMBOBOX", style | CBS_DROPDOWNLIST, 0};
    case model::ControlKind::Icon:
        return {L"STATIC", style | SS_ICON, 0};
    case model::ControlKind::IPAddress:
        // This class exists only once the common controls are initialised with
        // ICC_INTERNET_CLASSES, as CParvexApp::InitInstance does before the window opens.
        return {WC_IPADDRESSW, style, 0};
    }
    // Reached only by a value outside the enumeration, which becomes a plain static control.
    return {L"STATIC", style, 0};
}

DWORD DialogStyleOf(const model::DialogTemplate& dialog)
{
    // DS_SHELLFONT includes DS_SETFONT, which tells the dialog manager that font fields follow the
    // caption. CDialogTemplateBuffer always writes them; without the bit they would be misread as
    // controls.
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT;
    if (Has(dialog.notes, model::DialogNote::CentredOnScreen))
        style |= DS_CENTER;
    if (Has(dialog.notes, model::DialogNote::MinimiseButton))
        style |= WS_MINIMIZEBOX;
    return style;
}

DWORD DialogExStyleOf(const model::DialogTemplate& dialog)
{
    return Has(dialog.notes, model::DialogNote::TaskBarWindow) ? WS_EX_APPWINDOW : 0;
}
