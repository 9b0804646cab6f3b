#pragma once

#include <span>

namespace model
{
// The device list's right-click menu and its export, the same in every window.
struct DeviceListMenuItem
{
    int nCommand;
    const char* pszText;
    const char* pszShortcut; // shown beside the text; nullptr: none
};

// "Copy Device Details" (Ctrl+C in the list as well), then "Export Device List...".
std::span<const DeviceListMenuItem> DeviceListMenuItems();

// A file type the export's save dialog offers; no pattern means every file, written in the
// toolkit's own way ("*" or "*.*").
struct ExportFileType
{
    const char* pszName;
    const char* pszPattern;
};

std::span<const ExportFileType> ExportFileTypes();

constexpr const char* EXPORT_DIALOG_TITLE = "Export Device List";
constexpr const char* EXPORT_DEFAULT_FILE_NAME = "devices.csv";
// Added to a name typed without an extension.
constexpr const char* EXPORT_DEFAULT_EXTENSION = "csv";

// What a save dialog offers, for the toolkit to render.
struct SaveDialogRequest
{
    const char* pszTitle;
    const char* pszFileName;  // offered at first
    const char* pszExtension; // added to a name typed without one
    std::span<const ExportFileType> fileTypes;
};

SaveDialogRequest ExportSaveDialog();
} // namespace model
