#pragma once

#include "model/Version.h"

#include <span>
#include <type_traits>

namespace model
{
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

// Notes on a control; several may be combined. Static text without an alignment note is
// aligned left. The toolkits turn them into their own styles.
enum class ControlNote : unsigned
{
    None = 0,
    TabStop = 1u << 0,
    ReadOnly = 1u << 1,
    TextCentred = 1u << 3,
    TextRight = 1u << 4,
    Sorted = 1u << 5, // drop-down entries kept in order of their text
    VerticalScrollBar = 1u << 6,
    Border = 1u << 7,          // edits
    ScrollsSideways = 1u << 8, // edits scroll sideways instead of refusing text
};

// Notes on a dialog.
enum class DialogNote : unsigned
{
    None = 0,
    CentredOnScreen = 1u << 0, // when it opens
    MinimiseButton = 1u << 1,
    TaskBarWindow = 1u << 2, // a top-level window with a task-bar button
};

template <typename Note>
constexpr Note
operator|(Note left,
          Note right) requires std::is_same_v<Note, ControlNote> || std::is_same_v<Note, DialogNote>
{
    return static_cast<Note>(static_cast<unsigned>(left) | static_cast<unsigned>(right));
}

template <typename Note>
constexpr bool
Has(Note notes,
    Note note) requires std::is_same_v<Note, ControlNote> || std::is_same_v<Note, DialogNote>
{
    return (static_cast<unsigned>(notes) & static_cast<unsigned>(note)) != 0;
}

struct ControlTemplate
{
    int nId;
    ControlKind kind;
    const char* pszText; // nullptr: no text
    int nLeft;
    int nTop;
    int nWidth;
    int nHeight;
    ControlNote notes;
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
    DialogNote notes;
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
// The control of `dialog` with identifier `id`; nullptr when it has none.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id);

// The program's name and version as the About box shows them. "Kelvo" is the product name that
// users know from the About box and its menu item; the programs and packages are named Parvex.
constexpr const char* ABOUT_VERSION_TEXT = "Kelvo Version " PARVEX_VERSION_TEXT;
} // namespace model
