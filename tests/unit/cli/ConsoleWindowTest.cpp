#include "cli/ConsoleWindow.h"
#include "search/ControlIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ConsoleWindow, CountsEachSearchCycleOnce)
{
    const std::string searching = "Searching Network for Devices...";
    const std::string failed = "PC Acquiring Network Address...Please Wait";
    const struct
    {
        const char* name;
        std::vector<std::string> statuses;
        int cycles;
    } rows[] = {
        {"sent_then_failed_send", {searching, searching, searching, failed}, 2},
        {"three_sent_cycles", {searching, searching, searching, searching, searching, searching}, 3},
        {"failed_receive", {searching, searching, failed, searching}, 2},
        {"other_texts_between", {searching, searching, "Sending Device Reset to x", searching}, 2},
        {"custom_mode", {"Searching Custom Broadcast for Devices...",
                         "Searching Custom Broadcast for Devices..."}, 1},
    };
    for (const auto& row : rows)
    {
        std::vector<std::string> seen;
        CConsoleWindow console([&](const std::string& status, int) { seen.push_back(status); });
        for (const auto& status : row.statuses)
            console.SetDlgItemText(IDC_STATUS, status);
        console.SetDlgItemText(IDC_SEARCH_BUTTON, "Start Search"); // not a status text
        EXPECT_EQ(console.CyclesBegun(), row.cycles) << row.name;
        EXPECT_EQ(seen, row.statuses) << row.name;
    }
}

TEST(ConsoleWindow, ControlsBehaveAsTheWindowsDo)
{
    CConsoleWindow console;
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
    EXPECT_EQ(console.AddString("Locate"), 0); // sorted
    console.SetCurSel(1);
    EXPECT_EQ(console.GetCurSel(), 1);
    console.SetCurSel(5);
    EXPECT_EQ(console.GetCurSel(), -1);
}
