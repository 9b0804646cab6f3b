/*
 * Drives one CConsoleWindow through its control texts, device lines and sorted strings.
 */
#include "cli/ConsoleWindow.h"
#include "search/ControlIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ConsoleWindow, ControlsBehaveAsTheWindowsDo)
{
    CConsoleWindow console;
    // Of 40 characters a buffer of 32 takes 31 and the terminator, which the returned length
    // leaves out.
    console.SetDlgItemText(IDC_RESET_MAC, std::string(40, 'm'));
    char buffer[32];
    EXPECT_EQ(console.GetDlgItemText(IDC_RESET_MAC, buffer, 32), 31);
    EXPECT_EQ(std::string(buffer), std::string(31, 'm'));
    EXPECT_EQ(console.GetDlgItemText(IDC_STATUS, buffer, 32), 0);
    EXPECT_EQ(buffer[0], '\0');

    EXPECT_EQ(console.GetSelectedDeviceLine(), -1);
    console.AddDeviceLine("b");
    console.AddDeviceLine("a");
    console.SelectDeviceLine(1);
    EXPECT_EQ(console.GetSelectedDeviceLine(), 1);
    console.ResetDeviceLines();
    EXPECT_EQ(console.GetSelectedDeviceLine(), -1);
    EXPECT_EQ(console.LineCount(), 0);

    EXPECT_EQ(console.AddString("Zeta"), 0);
    // Takes index 0 and moves "Zeta" to 1, so index 1 can be selected next.
    EXPECT_EQ(console.AddString("Locate"), 0); // sorted
    console.SetCurSel(1);
    EXPECT_EQ(console.GetCurSel(), 1);
    // An index past the two strings clears the selection instead of keeping 1.
    console.SetCurSel(5);
    EXPECT_EQ(console.GetCurSel(), -1);
}
