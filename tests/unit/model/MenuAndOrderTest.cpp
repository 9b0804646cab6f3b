// The drop-down's order rule and the device list menu, as every window takes them from the model.

#include "model/DeviceListMenu.h"
#include "model/DialogTemplates.h"
#include "model/DropDownOrder.h"
#include "model/ResourceIds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// The expected value is the index at which the text would go in, so it runs from 0 to the number
// of entries.
struct OrderRow
{
    const char* name;
    std::vector<std::string> entries;
    const char* text;
    bool sorted;
    int expected;
};

TEST(DropDownOrderTest, WhereANewEntryGoes)
{
    // In a sorted list the new text goes behind the entries that sort before it or equal it,
    // compared without case. "BOOT" against {"blink", "Locate"} passes "blink" because l comes
    // before o, stops at "Locate" and gives 1. An unsorted list gives its size, here 2.
    const OrderRow rows[] = {
        {"empty list", {}, "Locate", true, 0},
        {"before a later name", {"Locate"}, "Blink", true, 0},
        {"after an earlier name", {"Blink"}, "Locate", true, 1},
        {"case is ignored", {"blink", "Locate"}, "BOOT", true, 1},
        {"lower case sorts with upper", {"Locate"}, "blink", true, 0},
        {"after its equal", {"Locate", "Reboot"}, "locate", true, 1},
        {"a prefix first", {"Locates"}, "Locate", true, 0},
        {"unsorted list appends", {"Zeta", "Alpha"}, "Beta", false, 2},
    };
    for (const OrderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(model::DropDownInsertIndex(row.entries, row.text, row.sorted), row.expected);
    }
}

TEST(DropDownOrderTest, TheMainWindowsActionListIsMarkedSorted)
{
    const model::ControlTemplate* combo =
        model::FindControl(model::MainDialogTemplate(), IDC_ACTION_COMBO);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->kind, model::ControlKind::DropDownList);
    EXPECT_TRUE(Has(combo->notes, model::ControlNote::Sorted));
    // An id that the template does not hold gives null, so callers have to check before they use
    // the result.
    EXPECT_EQ(model::FindControl(model::MainDialogTemplate(), 4242), nullptr);
}

TEST(DeviceListMenuTest, ItemsAndExport)
{
    const auto items = model::DeviceListMenuItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].nCommand, ID_COPY_DEVICE_DETAILS);
    EXPECT_STREQ(items[0].pszText, "Copy Device Details");
    EXPECT_STREQ(items[0].pszShortcut, "Ctrl+C");
    EXPECT_EQ(items[1].nCommand, ID_EXPORT_DEVICE_LIST);
    EXPECT_STREQ(items[1].pszText, "Export Device List...");
    EXPECT_EQ(items[1].pszShortcut, nullptr);
    // The commands must not be taken for the menu bar's.
    std::set<int> commands{ID_COPY_DEVICE_DETAILS, ID_EXPORT_DEVICE_LIST};
    // Each menu id joins the set as it is checked, so two menu items sharing one command fail here
    // too, not only a clash with the device list's two.
    for (const model::MenuItemTemplate& item : model::MainDialogTemplate().menu)
        EXPECT_TRUE(commands.insert(item.nCommand).second) << item.pszItem;

    const auto types = model::ExportFileTypes();
    ASSERT_EQ(types.size(), 2u);
    EXPECT_STREQ(types[0].pszPattern, "*.csv");
    EXPECT_EQ(types[1].pszPattern, nullptr) << "every file";
    EXPECT_STREQ(model::EXPORT_DEFAULT_FILE_NAME, "devices.csv");
    // The extension is kept without its dot, so the dot is added here. With "devices.csv" as the
    // name, only "csv" can pass.
    EXPECT_EQ(std::string(model::EXPORT_DEFAULT_FILE_NAME)
                  .ends_with(std::string(".") + model::EXPORT_DEFAULT_EXTENSION),
              true);
}
} // namespace
