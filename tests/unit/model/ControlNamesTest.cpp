#include "model/ControlNames.h"
#include "model/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct NameRow
{
    const char* name;
    const model::DialogTemplate& (*dialog)();
    int nControlId;
    const char* expected;
};

// In template order the text before each of these fields is another field's label; each must
// get the label a sighted user reads beside it.
const NameRow NAME_ROWS[] = {
    {"device list by its heading up to the colon", model::MainDialogTemplate, IDC_DEVICE_LIST,
     "Device List"},
    {"type field", model::MainDialogTemplate, IDC_DEVICE_TYPE, "Type of Device"},
    {"serial number field", model::MainDialogTemplate, IDC_SERIAL_NUMBER, "Serial Number"},
    {"IP address field", model::MainDialogTemplate, IDC_IP_ADDRESS, "IP Address"},
    {"subnet mask field", model::MainDialogTemplate, IDC_SUBNET_MASK, "Subnet Mask"},
    {"gateway field", model::MainDialogTemplate, IDC_GATEWAY, "Default Gateway"},
    {"MAC address field", model::MainDialogTemplate, IDC_MAC_ADDRESS, "MAC Address"},
    {"status line as a word, not in capitals", model::MainDialogTemplate, IDC_STATUS, "Status"},
    {"MAC typed for a reset", model::MainDialogTemplate, IDC_RESET_MAC, "MAC"},
    {"drop-down by the button it serves", model::MainDialogTemplate, IDC_ACTION_COMBO, "Execute"},
    {"button by its own text", model::MainDialogTemplate, IDC_SEARCH_BUTTON, "Stop Search"},
    {"check box by its own text", model::MainDialogTemplate, IDC_NEW_WINDOW,
     "Open in a new window (Internet Explorer only)"},
    {"settings address by its label", model::VPNDialogTemplate, IDC_VPN_ADDRESS,
     "Custom Broadcast Address (ex. 192.168.1.255)"},
    {"settings check box", model::VPNDialogTemplate, IDC_STANDARD_BROADCAST_CHECK,
     "Send Standard Broadcast Address"},
    {"About box's OK", model::AboutDialogTemplate, IDOK, "OK"},
};
} // namespace

TEST(ControlNamesTest, EachControlIsNamedByWhatASightedUserReadsBesideIt)
{
    for (const NameRow& row : NAME_ROWS)
    {
        SCOPED_TRACE(row.name);
        const model::ControlTemplate* control = model::FindControl(row.dialog(), row.nControlId);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(model::ControlName(row.dialog(), *control), row.expected);
    }
}

TEST(ControlNamesTest, EveryControlThatTakesTheFocusHasAName)
{
    for (const model::DialogTemplate* dialog :
         {&model::MainDialogTemplate(), &model::AboutDialogTemplate(), &model::VPNDialogTemplate()})
    {
        for (const model::ControlTemplate& control : dialog->controls)
        {
            if (!Has(control.notes, model::ControlNote::TabStop))
                continue;
            SCOPED_TRACE("template " + std::to_string(dialog->nId) + ", control " +
                         std::to_string(control.nId));
            EXPECT_FALSE(model::ControlName(*dialog, control).empty());
        }
    }
}
