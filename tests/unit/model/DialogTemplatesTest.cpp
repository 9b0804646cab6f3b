// The dialog templates against a second entry of them: every control, frame, menu item and tab
// stop written out again here, not read from the templates, so that a wrong number in a template
// shows up. The windows' own tests compare what they build with the templates.

#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"
#include "support/ControlKindNames.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace
{
using ::PrintTo;

// Rows are told apart by name and not by id: -1 is shared by many, and 1015 is an edit in the main
// window and an address field in the settings dialog.
struct ExpectedControl
{
    // Must be unique in the table, as the test finds its row by this text.
    const char* name;
    int dialog;
    int id;
    const char* kind;
    const char* text;
    int left, top, width, height;
    bool tabStop;
    const char* note; // "ro" read-only edit, "left"/"center"/"right" static text, "default"
};

constexpr int MAIN = IDD_PARVEX_DIALOG;
constexpr int ABOUT = IDD_ABOUTBOX;
constexpr int VPN = IDD_VPN_DIALOG;

// Within a dialog, the rows must stand in template order, since a row's position among them is the
// index of the control it is compared with. A row inserted in the wrong place makes the later ones
// compare with the wrong controls.
const ExpectedControl EXPECTED[] = {
    {"main 1 device list", MAIN, 1000, "listbox", "", 20, 39, 214, 267, true, ""},
    {"main 2 serial number", MAIN, 1002, "edit", "", 349, 82, 101, 14, true, "ro"},
    {"main 3 execute", MAIN, 1003, "button", "Execute", 400, 251, 50, 16, true, ""},
    {"main 4 group box", MAIN, -1, "group", "", 271, 38, 200, 239, false, ""},
    {"main 5 search button", MAIN, 1004, "button", "Stop Search", 303, 319, 54, 14, true, ""},
    {"main 6 status line", MAIN, 1005, "edit", "", 50, 319, 200, 14, true, "ro"},
    {"main 7 list label", MAIN, -1, "static", "Device List:   Double-Click to Open in Browser", 42,
     14, 155, 8, false, "center"},
    {"main 8 serial label", MAIN, -1, "static", "Serial Number", 291, 85, 53, 8, false, "right"},
    {"main 9 ip address", MAIN, 1007, "edit", "", 349, 118, 101, 14, true, "ro"},
    {"main 10 device type", MAIN, 1008, "edit", "", 349, 46, 101, 14, true, "ro"},
    {"main 11 mac address", MAIN, 1010, "edit", "", 349, 226, 101, 14, true, "ro"},
    {"main 12 mac label", MAIN, -1, "static", "MAC Address", 291, 229, 53, 8, false, "right"},
    {"main 13 ip label", MAIN, -1, "static", "IP Address", 291, 121, 53, 8, false, "right"},
    {"main 14 type label", MAIN, -1, "static", "Type of Device", 291, 49, 53, 8, false, "right"},
    {"main 15 reset button", MAIN, 1009, "button", "Reset Device", 388, 290, 62, 14, true, ""},
    {"main 16 details caption", MAIN, 1012, "static", "Selected Device: ", 271, 23, 195, 8, false,
     "center"},
    {"main 17 subnet mask", MAIN, 1011, "edit", "", 349, 154, 101, 14, true, "ro"},
    {"main 18 mask label", MAIN, -1, "static", "Subnet Mask", 291, 157, 53, 8, false, "right"},
    {"main 19 gateway", MAIN, 1013, "edit", "", 349, 190, 101, 14, true, "ro"},
    {"main 20 gateway label", MAIN, -1, "static", "Default Gateway", 283, 193, 61, 8, false,
     "right"},
    {"main 21 status label", MAIN, -1, "static", "STATUS", 22, 322, 26, 11, false, "left"},
    {"main 22 advanced", MAIN, 1014, "button", "Advanced (VPN)...", 379, 319, 71, 14, true, ""},
    {"main 23 new window", MAIN, 1018, "check", "Open in a new window (Internet Explorer only)", 39,
     26, 163, 10, true, ""},
    {"main 24 mac edit", MAIN, 1015, "edit", "", 308, 290, 78, 14, true, ""},
    {"main 25 mac label", MAIN, -1, "static", "MAC", 289, 295, 15, 8, false, "right"},
    {"main 26 actions", MAIN, 1019, "dropdown", "", 297, 253, 96, 43, true, ""},
    {"about 1 icon", ABOUT, -1, "icon", "", 11, 17, 20, 20, false, ""},
    {"about 2 version", ABOUT, -1, "static", "Kelvo Version 1.2.2.2", 40, 10, 119, 8, false,
     "left"},
    {"about 3 ok", ABOUT, 1, "button", "OK", 178, 7, 50, 16, true, "default"},
    {"vpn 1 configure", VPN, 1, "button", "Configure", 227, 49, 54, 14, true, ""},
    {"vpn 2 address", VPN, 1015, "ipaddress", "", 183, 16, 100, 15, true, ""},
    {"vpn 3 custom", VPN, 1016, "check", "Send Custom Broadcast Address", 22, 36, 145, 10, true,
     ""},
    {"vpn 4 address label", VPN, -1, "static", "Custom Broadcast Address (ex. 192.168.1.255)", 23,
     20, 156, 8, false, "left"},
    {"vpn 5 standard", VPN, 1017, "check", "Send Standard Broadcast Address", 21, 52, 146, 10, true,
     ""},
};

const model::DialogTemplate& TemplateOf(int dialog)
{
    // Any value other than ABOUT and VPN falls through to the main dialog, so a mistyped dialog
    // would be compared with the main template instead of failing here.
    return dialog == ABOUT ? model::AboutDialogTemplate()
           : dialog == VPN ? model::VPNDialogTemplate()
                           : model::MainDialogTemplate();
}

class TemplateControl : public ::testing::TestWithParam<ExpectedControl>
{
};

TEST_P(TemplateControl, IsAsWrittenOut)
{
    const ExpectedControl& expected = GetParam();
    // Its place in template order: the row's position among the rows of its dialog.
    std::size_t index = 0;
    // Ends without a bound because the parameter is itself a copy of a row in EXPECTED. For "about
    // 2 version", the 26 main rows add nothing and "about 1 icon" adds 1, so the index is 1, the
    // second control of the about box.
    for (const ExpectedControl* row = EXPECTED; std::string(row->name) != expected.name; ++row)
        index += row->dialog == expected.dialog ? 1 : 0;
    const model::DialogTemplate& dialog = TemplateOf(expected.dialog);
    // Fatal, because the next line indexes the vector.
    ASSERT_LT(index, dialog.controls.size());
    const model::ControlTemplate& control = dialog.controls[index];

    EXPECT_EQ(control.nId, expected.id);
    EXPECT_STREQ(ControlKindName(control.kind), expected.kind);
    // A null text counts as empty; building a std::string from a null pointer would be undefined.
    EXPECT_EQ(std::string(control.pszText ? control.pszText : ""), expected.text);
    EXPECT_EQ(control.nLeft, expected.left);
    EXPECT_EQ(control.nTop, expected.top);
    EXPECT_EQ(control.nWidth, expected.width);
    EXPECT_EQ(control.nHeight, expected.height);
    EXPECT_EQ(Has(control.notes, model::ControlNote::TabStop), expected.tabStop);

    const std::string note = expected.note;
    // Compared both ways, so a control that carries the note without its row saying so fails too.
    EXPECT_EQ(Has(control.notes, model::ControlNote::ReadOnly), note == "ro");
    // The default button is a kind of its own in the template, while the table calls it a button
    // with the note "default".
    EXPECT_EQ(control.kind == model::ControlKind::DefPushButton, note == "default");
    // Alignment is looked at for static text alone. The note "left" has no flag to match: it holds
    // when neither centred nor right is set.
    if (control.kind == model::ControlKind::Static)
    {
        EXPECT_EQ(Has(control.notes, model::ControlNote::TextCentred), note == "center");
        EXPECT_EQ(Has(control.notes, model::ControlNote::TextRight), note == "right");
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, TemplateControl, ::testing::ValuesIn(EXPECTED),
                         [](const auto& info)
                         {
                             // GoogleTest wants letters, digits and underscores in test names, so
                             // "main 1 device list" becomes main_1_device_list. Names must still
                             // differ after that.
                             std::string name;
                             // The cast is needed because isalnum is undefined for negative char
                             // values.
                             for (const char* letter = info.param.name; *letter; ++letter)
                                 name += std::isalnum(static_cast<unsigned char>(*letter)) ? *letter
                                                                                           : '_';
                             return name;
                         });

TEST(DialogTemplates, HoldNothingElse)
{
    // The parameterised test proves that each row has its control; comparing the totals proves
    // that the template has no control without a row.
    int main = 0, about = 0, vpn = 0;
    for (const ExpectedControl& expected : EXPECTED)
    {
        main += expected.dialog == MAIN;
        about += expected.dialog == ABOUT;
        vpn += expected.dialog == VPN;
    }
    EXPECT_EQ(static_cast<int>(model::MainDialogTemplate().controls.size()), main);
    EXPECT_EQ(static_cast<int>(model::AboutDialogTemplate().controls.size()), about);
    EXPECT_EQ(static_cast<int>(model::VPNDialogTemplate().controls.size()), vpn);
    // Pins the table itself, so dropping a main window row together with its control is noticed.
    EXPECT_EQ(main, 26);
}

struct FrameRow
{
    const char* name;
    int dialog;
    const char* caption;
    int width, height;
    bool minimise;
    bool ownWindow; // a top-level window with a task-bar button
    bool centred;
};

const FrameRow FRAME_ROWS[] = {
    {"MainWindow102", MAIN, "Tessaron Encoder Search Utility for Windows", 491, 340, true, true,
     true},
    {"AboutBox100", ABOUT, "About Kelvo", 235, 55, false, false, false},
    {"Settings129", VPN, "Advanced Search and VPN Settings", 297, 78, false, false, true},
};

class DialogFrame : public ::testing::TestWithParam<FrameRow>
{
};

TEST_P(DialogFrame, IsAsWrittenOut)
{
    const FrameRow& row = GetParam();
    const model::DialogTemplate& dialog = TemplateOf(row.dialog);
    // Also shows that TemplateOf picked the template the row means.
    EXPECT_EQ(dialog.nId, row.dialog);
    EXPECT_EQ(std::string(dialog.pszCaption), row.caption);
    EXPECT_EQ(dialog.nWidth, row.width);
    EXPECT_EQ(dialog.nHeight, row.height);
    // Each flag is compared in both directions: the about box must have none of the three.
    EXPECT_EQ(Has(dialog.notes, model::DialogNote::MinimiseButton), row.minimise);
    EXPECT_EQ(Has(dialog.notes, model::DialogNote::TaskBarWindow), row.ownWindow);
    EXPECT_EQ(Has(dialog.notes, model::DialogNote::CentredOnScreen), row.centred);
    // Compares two truth values, so a menu on the about box or the settings dialog fails as much
    // as a missing one on the main window.
    EXPECT_EQ(dialog.nMenuId != 0, row.dialog == MAIN) << "only the main window has a menu bar";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFrame, ::testing::ValuesIn(FRAME_ROWS), RowName{});

TEST(DialogTemplates, MainMenuIsAsWrittenOut)
{
    const model::DialogTemplate& main = model::MainDialogTemplate();
    EXPECT_EQ(main.nMenuId, 132);
    // Fatal, as the lines below index both entries.
    ASSERT_EQ(main.menu.size(), 2u);
    EXPECT_STREQ(main.menu[0].pszPopup, "Settings");
    EXPECT_STREQ(main.menu[0].pszItem, "Advanced (VPN)...");
    EXPECT_EQ(main.menu[0].nCommand, 32774);
    EXPECT_STREQ(main.menu[1].pszPopup, "Help");
    EXPECT_STREQ(main.menu[1].pszItem, "About");
    EXPECT_EQ(main.menu[1].nCommand, 32772);
}

struct TabRow
{
    const char* name;
    int dialog;
    std::vector<int> order; // the tab stops in template order
};

// These lists repeat the tabStop rows of EXPECTED as bare ids, so a control that gains or loses
// its tab stop has to be changed in both tables. The order is that of the template and not of the
// numbers: 1010 comes before 1009, and 1015 after 1018.
const TabRow TAB_ROWS[] = {
    {"MainWindow",
     MAIN,
     {1000, 1002, 1003, 1004, 1005, 1007, 1008, 1010, 1009, 1011, 1013, 1014, 1018, 1015, 1019}},
    {"SettingsConfigureFirstTheAddressIsOneStop", VPN, {1, 1015, 1016, 1017}},
    {"AboutBox", ABOUT, {1}},
};

class TabOrder : public ::testing::TestWithParam<TabRow>
{
};

TEST_P(TabOrder, IsAsWrittenOut)
{
    std::vector<int> stops;
    // Looping over the member directly is valid because TemplateOf returns a reference, so no
    // temporary dies under the loop.
    for (const model::ControlTemplate& control : TemplateOf(GetParam().dialog).controls)
        if (Has(control.notes, model::ControlNote::TabStop))
            stops.push_back(control.nId);
    // Vector equality checks ids, order and length at once.
    EXPECT_EQ(stops, GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TabOrder, ::testing::ValuesIn(TAB_ROWS), RowName{});
} // namespace
