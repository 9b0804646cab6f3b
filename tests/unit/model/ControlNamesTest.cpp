#include "model/ControlNames.h"
#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
constexpr int NO_ID = -100;

// A dialog with a label carrying an access mark and a short word in capitals, beside an
// edit; and an icon beside a button, which names nothing.
constexpr std::array<ControlTemplate, 5> MARKED_CONTROLS{{
    {IDC_STATIC, ControlKind::Static, "&VPN Peer:", 10, 10, 40, 8, ControlNote::None},
    {7, ControlKind::Edit, nullptr, 55, 8, 60, 14, ControlNote::TabStop},
    {IDC_STATIC, ControlKind::Icon, nullptr, 10, 30, 20, 20, ControlNote::None},
    {IDOK, ControlKind::PushButton, "&Save && Close", 40, 30, 50, 14, ControlNote::TabStop},
    {8, ControlKind::CheckBox, "KEEP", 10, 60, 50, 10, ControlNote::TabStop},
}};
const DialogTemplate MARKED_DIALOG{1, "Marked", 200, 80, DialogNote::None, 0, {}, MARKED_CONTROLS};

struct NameRow
{
    const char* name;
    const DialogTemplate& dialog;
    int nId;          // the control, by identifier...
    ControlKind kind; // ...or, with NO_ID, the first of this kind
    const char* pszExpected;
    const char* pszDescription;
};

const NameRow NAME_ROWS[] = {
    {"ListByTheTextAboveAndItsHint", MainDialogTemplate(), IDC_DEVICE_LIST, ControlKind::ListBox,
     "Device List", "Double-Click to Open in Browser"},
    {"SerialNumberField", MainDialogTemplate(), IDC_SERIAL_NUMBER, ControlKind::Edit,
     "Serial Number", ""},
    {"IPAddressField", MainDialogTemplate(), IDC_IP_ADDRESS, ControlKind::Edit, "IP Address", ""},
    {"TypeField", MainDialogTemplate(), IDC_DEVICE_TYPE, ControlKind::Edit, "Type of Device", ""},
    {"MacAddressField", MainDialogTemplate(), IDC_MAC_ADDRESS, ControlKind::Edit, "MAC Address",
     ""},
    {"SubnetMaskField", MainDialogTemplate(), IDC_SUBNET_MASK, ControlKind::Edit, "Subnet Mask",
     ""},
    {"GatewayField", MainDialogTemplate(), IDC_GATEWAY, ControlKind::Edit, "Default Gateway", ""},
    {"StatusLineAsAWord", MainDialogTemplate(), IDC_STATUS, ControlKind::Edit, "Status", ""},
    {"ResetMacKeepsItsAbbreviation", MainDialogTemplate(), IDC_RESET_MAC, ControlKind::Edit, "MAC",
     ""},
    {"DropDownAfterTheButtonItServes", MainDialogTemplate(), IDC_ACTION_COMBO,
     ControlKind::DropDownList, "Execute", ""},
    {"GroupBoxByItsHeading", MainDialogTemplate(), NO_ID, ControlKind::GroupBox, "Selected Device",
     ""},
    {"ButtonByItsText", MainDialogTemplate(), IDC_SEARCH_BUTTON, ControlKind::PushButton,
     "Stop Search", ""},
    {"CheckBoxByItsText", MainDialogTemplate(), IDC_NEW_WINDOW, ControlKind::CheckBox,
     "Open in a new window (Internet Explorer only)", ""},
    {"AddressByItsLabel", VPNDialogTemplate(), IDC_VPN_ADDRESS, ControlKind::IPAddress,
     "Custom Broadcast Address (ex. 192.168.1.255)", ""},
    {"SettingsCheckBox", VPNDialogTemplate(), IDC_STANDARD_BROADCAST_CHECK, ControlKind::CheckBox,
     "Send Standard Broadcast Address", ""},
    {"AboutIconNamesNothing", AboutDialogTemplate(), NO_ID, ControlKind::Icon, "", ""},
    {"AboutOk", AboutDialogTemplate(), IDOK, ControlKind::DefPushButton, "OK", ""},
    {"LabelWithoutAccessMark", MARKED_DIALOG, 7, ControlKind::Edit, "VPN Peer", ""},
    {"ButtonWithoutAccessMarks", MARKED_DIALOG, IDOK, ControlKind::PushButton, "Save & Close", ""},
    {"IconBesideAButtonNamesNothing", MARKED_DIALOG, NO_ID, ControlKind::Icon, "", ""},
    {"OwnTextStaysAsWritten", MARKED_DIALOG, 8, ControlKind::CheckBox, "KEEP", ""},
};

std::size_t IndexOf(const NameRow& row)
{
    for (std::size_t i = 0; i < row.dialog.controls.size(); ++i)
    {
        const ControlTemplate& control = row.dialog.controls[i];
        if (row.nId == NO_ID ? control.kind == row.kind : control.nId == row.nId)
            return i;
    }
    return row.dialog.controls.size();
}

TEST(ControlNamesTest, EachControlIsNamedAsASightedUserReadsIt)
{
    for (const NameRow& row : NAME_ROWS)
    {
        SCOPED_TRACE(row.name);
        const std::size_t index = IndexOf(row);
        ASSERT_LT(index, row.dialog.controls.size());
        ASSERT_EQ(row.dialog.controls[index].kind, row.kind);
        const ControlName name = AccessibleNameOf(row.dialog, index);
        EXPECT_EQ(name.strName, row.pszExpected);
        EXPECT_EQ(name.strDescription, row.pszDescription);
    }
}

// Every control a user can reach with Tab has a name, in every dialog.
TEST(ControlNamesTest, EveryTabStopIsNamed)
{
    for (const DialogTemplate* dialog :
         {&MainDialogTemplate(), &AboutDialogTemplate(), &VPNDialogTemplate()})
    {
        for (std::size_t i = 0; i < dialog->controls.size(); ++i)
        {
            SCOPED_TRACE(std::string(dialog->pszCaption) + " #" + std::to_string(i));
            if (Has(dialog->controls[i].notes, ControlNote::TabStop))
            {
                EXPECT_FALSE(AccessibleNameOf(*dialog, i).strName.empty());
            }
        }
    }
}
} // namespace
