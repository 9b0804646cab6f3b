#include "model/ControlNames.h"

#include "model/ResourceIds.h"

#include <array>
#include <string_view>

namespace model
{
namespace
{
// Which text of the same template names a control that shows none of its own. The text is
// looked up in the template, so a label that changes there cannot leave a stale name here.
struct ControlLabel
{
    int nDialogId;
    int nControlId;
    std::string_view label;
    std::string_view spoken = {}; // the name, where it is not the label up to its colon
};

constexpr std::array<ControlLabel, 11> CONTROL_LABELS{{
    {IDD_PARVEX_DIALOG, IDC_DEVICE_LIST, "Device List:   Double-Click to Open in Browser"},
    {IDD_PARVEX_DIALOG, IDC_DEVICE_TYPE, "Type of Device"},
    {IDD_PARVEX_DIALOG, IDC_SERIAL_NUMBER, "Serial Number"},
    {IDD_PARVEX_DIALOG, IDC_IP_ADDRESS, "IP Address"},
    {IDD_PARVEX_DIALOG, IDC_SUBNET_MASK, "Subnet Mask"},
    {IDD_PARVEX_DIALOG, IDC_GATEWAY, "Default Gateway"},
    {IDD_PARVEX_DIALOG, IDC_MAC_ADDRESS, "MAC Address"},
    // A word in capitals is spelt out letter by letter by some screen readers.
    {IDD_PARVEX_DIALOG, IDC_STATUS, "STATUS", "Status"},
    {IDD_PARVEX_DIALOG, IDC_RESET_MAC, "MAC"},
    // The drop-down chooses what the button beside it runs; no label of its own.
    {IDD_PARVEX_DIALOG, IDC_ACTION_COMBO, "Execute"},
    {IDD_VPN_DIALOG, IDC_VPN_ADDRESS, "Custom Broadcast Address (ex. 192.168.1.255)"},
}};

bool ShowsOwnText(ControlKind kind)
{
    switch (kind)
    {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
    case ControlKind::Static:
    case ControlKind::CheckBox:
    case ControlKind::GroupBox:
        return true;
    default:
        return false;
    }
}

std::string NameFromLabel(std::string_view label)
{
    std::string_view name = label.substr(0, label.find(':'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return std::string(name);
}
} // namespace

std::string ControlName(const DialogTemplate& dialog, const ControlTemplate& control)
{
    if (ShowsOwnText(control.kind))
        return control.pszText ? control.pszText : "";
    for (const ControlLabel& entry : CONTROL_LABELS)
    {
        if (entry.nDialogId != dialog.nId || entry.nControlId != control.nId)
            continue;
        for (const ControlTemplate& label : dialog.controls)
        {
            if (label.pszText && ShowsOwnText(label.kind) && entry.label == label.pszText)
                return entry.spoken.empty() ? NameFromLabel(label.pszText)
                                            : std::string(entry.spoken);
        }
    }
    return {};
}
} // namespace model
