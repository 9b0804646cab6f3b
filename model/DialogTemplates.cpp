/*
 * Describes the main window, the About box and the settings dialog as constant tables. Each dialog
 * record joins its size and notes to spans over the control and menu arrays defined before it; the
 * accessors return the records by reference, and FindControl searches one record's controls by
 * identifier. All of it has static storage, so spans, references and returned pointers stay valid
 * until the program ends.
 */
#include "model/DialogTemplates.h"

#include "model/ResourceIds.h"

#include <array>

namespace model
{
namespace
{
constexpr ControlNote EDIT_STYLE =
    ControlNote::TabStop | ControlNote::Border | ControlNote::ScrollsSideways;
// Adds only ReadOnly, so these boxes remain tab stops and the keyboard can still reach and select
// their text.
constexpr ControlNote READ_ONLY_EDIT_STYLE = EDIT_STYLE | ControlNote::ReadOnly;

// The array size must match the rows: a size too large compiles but leaves zeroed entries at the
// end, which read as list boxes with identifier 0. The labels of the six detail boxes keep a fixed
// offset: "Serial Number" ends at 291 + 53 = 344, five units left of its box at 349, and its top,
// 85, is three below the box's 82. Move a label and its box together.
constexpr std::array<ControlTemplate, 26> MAIN_CONTROLS{{
    {IDC_DEVICE_LIST, ControlKind::ListBox, nullptr, 20, 39, 214, 267,
     ControlNote::TabStop | ControlNote::VerticalScrollBar | ControlNote::Border},
    {IDC_SERIAL_NUMBER, ControlKind::Edit, nullptr, 349, 82, 101, 14, READ_ONLY_EDIT_STYLE},
    {IDC_EXECUTE, ControlKind::PushButton, "Execute", 400, 251, 50, 16, ControlNote::TabStop},
    {IDC_STATIC, ControlKind::GroupBox, nullptr, 271, 38, 200, 239, ControlNote::None},
    {IDC_SEARCH_BUTTON, ControlKind::PushButton, "Stop Search", 303, 319, 54, 14,
     ControlNote::TabStop},
    {IDC_STATUS, ControlKind::Edit, nullptr, 50, 319, 200, 14, READ_ONLY_EDIT_STYLE},
    {IDC_STATIC, ControlKind::Static, "Device List:   Double-Click to Open in Browser", 42, 14, 155,
     8, ControlNote::TextCentred},
    {IDC_STATIC, ControlKind::Static, "Serial Number", 291, 85, 53, 8, ControlNote::TextRight},
    {IDC_IP_ADDRESS, ControlKind::Edit, nullptr, 349, 118, 101, 14, READ_ONLY_EDIT_STYLE},
    {IDC_DEVICE_TYPE, ControlKind::Edit, nullptr, 349, 46, 101, 14, READ_ONLY_EDIT_STYLE},
    {IDC_MAC_ADDRESS, ControlKind::Edit, nullptr, 349, 226, 101, 14, READ_ONLY_EDIT_STYLE},
    {IDC_STATIC, ControlKind::Static, "MAC Address", 291, 229, 53, 8, ControlNote::TextRight},
    {IDC_STATIC, ControlKind::Static, "IP Address", 291, 121, 53, 8, ControlNote::TextRight},
    {IDC_STATIC, ControlKind::Static, "Type of Device", 291, 49, 53, 8, ControlNote::TextRight},
    {IDC_RESET_BUTTON, ControlKind::PushButton, "Reset Device", 388, 290, 62, 14,
     ControlNote::TabStop},
    {IDC_DETAILS_CAPTION, ControlKind::Static, "Selected Device: ", 271, 23, 195, 8,
     ControlNote::TextCentred},
    {IDC_SUBNET_MASK, ControlKind::Edit, nullptr, 349, 154, 101, 14, READ_ONLY_EDIT_STYLE},
    {IDC_STATIC, ControlKind::Static, "Subnet Mask", 291, 157, 53, 8, ControlNote::TextRight},
    {IDC_GATEWAY, ControlKind::Edit, nullptr, 349, 190, 101, 14, READ_ONLY_EDIT_STYLE},
    {IDC_STATIC, ControlKind::Static, "Default Gateway", 283, 193, 61, 8, ControlNote::TextRight},
    {IDC_STATIC, ControlKind::Static, "STATUS", 22, 322, 26, 11, ControlNote::None},
    {IDC_ADVANCED, ControlKind::PushButton, "Advanced (VPN)...", 379, 319, 71, 14,
     ControlNote::TabStop},
    {IDC_NEW_WINDOW, ControlKind::CheckBox, "Open in a new window (Internet Explorer only)", 39, 26,
     163, 10, ControlNote::TabStop},
    {IDC_RESET_MAC, ControlKind::Edit, nullptr, 308, 290, 78, 14, EDIT_STYLE},
    {IDC_STATIC, ControlKind::Static, "MAC", 289, 295, 15, 8, ControlNote::TextRight},
    {IDC_ACTION_COMBO, ControlKind::DropDownList, nullptr, 297, 253, 96, 43,
     ControlNote::TabStop | ControlNote::Sorted | ControlNote::VerticalScrollBar},
}};

// The Settings item has the same text as the IDC_ADVANCED button but a command number of its own.
constexpr std::array<MenuItemTemplate, 2> MAIN_MENU{{
    {"Settings", "Advanced (VPN)...", ID_SETTINGS_ADVANCED},
    {"Help", "About", ID_HELP_ABOUT},
}};

// The icon row has no text and names no picture, so the window must supply one. OK is the only
// DefPushButton in the three dialogs.
constexpr std::array<ControlTemplate, 3> ABOUT_CONTROLS{{
    {IDC_STATIC, ControlKind::Icon, nullptr, 11, 17, 20, 20, ControlNote::None},
    {IDC_STATIC, ControlKind::Static, ABOUT_VERSION_TEXT, 40, 10, 119, 8, ControlNote::None},
    {IDOK, ControlKind::DefPushButton, "OK", 178, 7, 50, 16, ControlNote::TabStop},
}};

// Configure carries IDOK, so its click and the OK command share one identifier. It comes first in
// the array and therefore first in the tab order.
constexpr std::array<ControlTemplate, 5> VPN_CONTROLS{{
    {IDOK, ControlKind::PushButton, "Configure", 227, 49, 54, 14, ControlNote::TabStop},
    {IDC_VPN_ADDRESS, ControlKind::IPAddress, nullptr, 183, 16, 100, 15, ControlNote::TabStop},
    {IDC_CUSTOM_BROADCAST_CHECK, ControlKind::CheckBox, "Send Custom Broadcast Address", 22, 36,
     145, 10, ControlNote::TabStop},
    {IDC_STATIC, ControlKind::Static, "Custom Broadcast Address (ex. 192.168.1.255)", 23, 20, 156,
     8, ControlNote::None},
    {IDC_STANDARD_BROADCAST_CHECK, ControlKind::CheckBox, "Send Standard Broadcast Address", 21, 52,
     146, 10, ControlNote::TabStop},
}};

// The size must hold every control: the group box reaches furthest right, 271 + 200 = 471 of 491,
// and the bottom row ends at 319 + 14 = 333 of 340.
const DialogTemplate MAIN_DIALOG{
    IDD_PARVEX_DIALOG,
    "Tessaron Encoder Search Utility for Windows",
    491,
    340,
    DialogNote::CentredOnScreen | DialogNote::MinimiseButton | DialogNote::TaskBarWindow,
    IDR_MAIN_MENU,
    MAIN_MENU,
    MAIN_CONTROLS,
};

// Menu id 0 and the empty menu span belong together: this dialog has no menu bar.
const DialogTemplate ABOUT_DIALOG{
    IDD_ABOUTBOX, "About Kelvo", 235, 55, DialogNote::None, 0, {}, ABOUT_CONTROLS,
};

const DialogTemplate VPN_DIALOG{
    IDD_VPN_DIALOG, "Advanced Search and VPN Settings", 297, 78, DialogNote::CentredOnScreen, 0, {},
    VPN_CONTROLS,
};
} // namespace

const DialogTemplate& MainDialogTemplate()
{
    return MAIN_DIALOG;
}

const DialogTemplate& AboutDialogTemplate()
{
    return ABOUT_DIALOG;
}

const DialogTemplate& VPNDialogTemplate()
{
    return VPN_DIALOG;
}

// Returns the first match in template order. IDC_STATIC is shared by many rows, so asking for it
// in the main dialog yields the group box, not a particular label.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id)
{
    // Iterates by reference because the address returned must be that of the array element, not of
    // a loop copy.
    for (const ControlTemplate& control : dialog.controls)
        if (control.nId == id)
            return &control;
    return nullptr;
}
} // namespace model
