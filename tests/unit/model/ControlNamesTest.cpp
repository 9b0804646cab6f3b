#include "model/ControlNames.h"
#include "model/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct NameRow
{
    const char* name;
    const DialogTemplate& (*dialog)();
    int nControlId;
    const char* expected;
};

// In template order the text before each of these fields is another field's label; each must
// get the label a sighted user reads beside it.
const NameRow NAME_ROWS[] = {
    {"device list by its heading up to the colon", MainDialogTemplate, IDC_DEVICE_LIST,
     "Device List"},
    {"type field", MainDialogTemplate, IDC_DEVICE_TYPE, "Type of Device"},
    {"serial number field", MainDialogTemplate, IDC_SERIAL_NUMBER, "Serial Number"},
    {"IP address field", MainDialogTemplate, IDC_IP_ADDRESS, "IP Address"},
    {"subnet mask field", MainDialogTemplate, IDC_SUBNET_MASK, "Subnet Mask"},
    {"gateway field", MainDialogTemplate, IDC_GATEWAY, "Default Gateway"},
    {"MAC address field", MainDialogTemplate, IDC_MAC_ADDRESS, "MAC Address"},
    {"status line as a word, not in capitals", MainDialogTemplate, IDC_STATUS, "Status"},
    {"MAC typed for a reset", MainDialogTemplate, IDC_RESET_MAC, "MAC"},
    {"drop-down by the button it serves", MainDialogTemplate, IDC_ACTION_COMBO, "Execute"},
    {"button by its own text", MainDialogTemplate, IDC_SEARCH_BUTTON, "Stop Search"},
    {"check box by its own text", MainDialogTemplate, IDC_NEW_WINDOW,
     "Open in a new window (Internet Explorer only)"},
    {"settings address by its label", VPNDialogTemplate, IDC_VPN_ADDRESS,
     "Custom Broadcast Address (ex. 192.168.1.255)"},
    {"settings check box", VPNDialogTemplate, IDC_STANDARD_BROADCAST_CHECK,
     "Send Standard Broadcast Address"},
    {"About box's OK", AboutDialogTemplate, IDOK, "OK"},
};
} // namespace

TEST(ControlNamesTest, EachControlIsNamedByWhatASightedUserReadsBesideIt)
{
    for (const NameRow& row : NAME_ROWS)
    {
        SCOPED_TRACE(row.name);
        const ControlTemplate* control = FindControl(row.dialog(), row.nControlId);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ControlName(row.dialog(), *control), row.expected);
    }
}

TEST(ControlNamesTest, EveryControlThatTakesTheFocusHasAName)
{
    for (const DialogTemplate* dialog :
         {&MainDialogTemplate(), &AboutDialogTemplate(), &VPNDialogTemplate()})
    {
        for (const ControlTemplate& control : dialog->controls)
        {
            if (!Has(control.notes, ControlNote::TabStop))
                continue;
            SCOPED_TRACE("template " + std::to_string(dialog->nId) + ", control " +
                         std::to_string(control.nId));
            EXPECT_FALSE(ControlName(*dialog, control).empty());
        }
    }
}
