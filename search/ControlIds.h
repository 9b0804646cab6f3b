#pragma once

// Identifiers of the main window's controls. They live here, below the window model, because
// the core reads or changes several of them (the status line, the details, the MAC edit).
constexpr int IDC_DEVICE_LIST = 1000;
constexpr int IDC_SERIAL_NUMBER = 1002;
constexpr int IDC_EXECUTE = 1003;
constexpr int IDC_SEARCH_BUTTON = 1004;
constexpr int IDC_STATUS = 1005;
constexpr int IDC_IP_ADDRESS = 1007;
constexpr int IDC_DEVICE_TYPE = 1008;
constexpr int IDC_RESET_BUTTON = 1009;
constexpr int IDC_MAC_ADDRESS = 1010;
constexpr int IDC_SUBNET_MASK = 1011;
constexpr int IDC_DETAILS_CAPTION = 1012;
constexpr int IDC_GATEWAY = 1013;
constexpr int IDC_ADVANCED = 1014;
constexpr int IDC_RESET_MAC = 1015;
constexpr int IDC_NEW_WINDOW = 1018;
constexpr int IDC_ACTION_COMBO = 1019;
