/*
 * Two constant tables hold the right-click menu and the export's file types. The accessors and the
 * save dialog request hand out spans and pointers into that static storage, so callers free
 * nothing and may keep them.
 */
#include "model/DeviceListMenu.h"

#include "model/ResourceIds.h"

#include <array>

namespace model
{
namespace
{
constexpr std::array<DeviceListMenuItem, 2> ITEMS{{
    {ID_COPY_DEVICE_DETAILS, "Copy Device Details", "Ctrl+C"},
    {ID_EXPORT_DEVICE_LIST, "Export Device List...", nullptr},
}};

constexpr std::array<ExportFileType, 2> FILE_TYPES{{
    {"CSV files", "*.csv"},
    {"All files", nullptr},
}};
} // namespace

std::span<const DeviceListMenuItem> DeviceListMenuItems()
{
    return ITEMS;
}

std::span<const ExportFileType> ExportFileTypes()
{
    return FILE_TYPES;
}

SaveDialogRequest ExportSaveDialog()
{
    return {EXPORT_DIALOG_TITLE, EXPORT_DEFAULT_FILE_NAME, EXPORT_DEFAULT_EXTENSION, FILE_TYPES};
}
} // namespace model
