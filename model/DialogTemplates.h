#pragma once

#include "model/Version.h"

#include <span>

// The program's dialogs as data: every control with its identifier, kind, text, position and
// size in dialog units, in template order (which is also the tab order).

enum class ControlKind
{
    ListBox,
    Edit,
    PushButton,
    DefPushButton,
    GroupBox,
    Static,
    CheckBox,
    DropDownList,
    Icon,
    IPAddress,
};

// Style notes of a control; several may be combined. Static text without an alignment note
// is aligned left.
enum ControlStyle : unsigned
{
    CS_NONE = 0,
    CS_TABSTOP = 1u << 0,
    CS_READONLY = 1u << 1,
    CS_ALIGN_CENTER = 1u << 3,
    CS_ALIGN_RIGHT = 1u << 4,
    CS_SORTED = 1u << 5,       // drop-down entries kept in order of their text
    CS_VSCROLL = 1u << 6,      // vertical scroll bar
    CS_BORDER = 1u << 7,       // edits
    CS_AUTO_HSCROLL = 1u << 8, // edits scroll sideways instead of refusing text
};

// Style notes of a dialog.
enum DialogStyle : unsigned
{
    DS_NONE = 0,
    DS_CENTRED = 1u << 0,      // centred on the screen when it opens
    DS_MINIMIZE_BOX = 1u << 1, // has a minimise button
    DS_APP_WINDOW = 1u << 2,   // a top-level window with a task-bar button
};

struct ControlTemplate
{
    int nId;
    ControlKind kind;
    const char* pszText; // nullptr: no text
    int nLeft;
    int nTop;
    int nWidth;
    int nHeight;
    unsigned nStyle;
};

struct MenuItemTemplate
{
    const char* pszPopup;
    const char* pszItem;
    int nCommand;
};

struct DialogTemplate
{
    int nId;
    const char* pszCaption;
    int nWidth; // client area, dialog units
    int nHeight;
    unsigned nStyle;
    int nMenuId;                            // the menu bar's resource id; 0: no menu bar
    std::span<const MenuItemTemplate> menu; // the menu bar's items
    std::span<const ControlTemplate> controls;
};

// Template 102, the main window, with its menu bar.
const DialogTemplate& MainDialogTemplate();
// Template 100, the About box.
const DialogTemplate& AboutDialogTemplate();
// Template 129, the Advanced Search and VPN Settings dialog.
const DialogTemplate& VPNDialogTemplate();

// The program's name and version as the About box shows them.
constexpr const char* ABOUT_VERSION_TEXT = "Kelvo Version " PARVEX_VERSION_TEXT;
