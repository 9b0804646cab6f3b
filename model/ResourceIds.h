#pragma once

#include "search/ControlIds.h"

// Identifiers shared by the dialog templates, the menu and the handlers. The main window's
// control identifiers live in search/ControlIds.h because the core names them too.

// Controls the code never names.
constexpr int IDC_STATIC = -1;

// The dialogs' own commands: the Configure / OK button, and Esc or the close box. The Windows
// headers define both as macros of the same values.
#ifndef IDOK
constexpr int IDOK = 1;
#endif
#ifndef IDCANCEL
constexpr int IDCANCEL = 2;
#endif

// Settings dialog (template 129); 1015 is its address control there, not the MAC edit.
constexpr int IDC_VPN_ADDRESS = 1015;
constexpr int IDC_CUSTOM_BROADCAST_CHECK = 1016;
constexpr int IDC_STANDARD_BROADCAST_CHECK = 1017;

// Templates and resources.
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_PARVEX_DIALOG = 102;
constexpr int IDD_VPN_DIALOG = 129;
constexpr int IDR_MAINFRAME = 128; // the program's icon
constexpr int IDR_MAIN_MENU = 132; // the main window's menu bar

// Menu and application commands.
constexpr int ID_HELP_ABOUT = 32772;
constexpr int ID_SETTINGS_ADVANCED = 32774;
constexpr int ID_HELP = 57670; // F1

// The device list's right-click menu.
constexpr int ID_COPY_DEVICE_DETAILS = 32780;
constexpr int ID_EXPORT_DEVICE_LIST = 32781;

// The system-menu About item, which the Windows window adds. Window managers on Linux give a
// program no access to its window's system menu, so there About is reached from "Help" only.
constexpr int IDS_ABOUTBOX = 101;
constexpr const char* IDS_ABOUTBOX_TEXT = "&About Kelvo...";
constexpr unsigned IDM_ABOUTBOX = 0x0010;
