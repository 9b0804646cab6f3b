// The device list's tooltip in the Windows window: over a marked line, the words of its marks;
// over an unmarked line or below the lines, nothing; a line rewritten in place takes its new
// words. The main window starts a search worker, so these run only inside the isolated network,
// on a port of the test's own.

#include "ui/windows/DeviceListTips.h"
#include "search/ControlIds.h"
#include "support/LoopbackWindowTest.h"
#include "support/TestDevices.h"
#include "testkit/WindowDriver.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/Win32WindowOperations.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DeviceListTips : public LoopbackWindowTest
{
};

const Device_Description PRESS = MakeDevice(0x0A4D0015, "00:1b:2c:00:00:15", "Press line 1");
const Device_Description B_RENAMED = MakeDevice(UNIT_B.ipaddr, UNIT_B.macaddr, "B renamed");

TEST_F(DeviceListTips, MarkedLinesShowTheirWordsAndOthersNothing)
{
    CParvexDlg dlg(Network());
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    const HWND list = ::GetDlgItem(window, IDC_DEVICE_LIST);
    ASSERT_NE(dlg.DeviceListTips().Tooltip(), nullptr);
    EXPECT_EQ(::SendMessageW(dlg.DeviceListTips().Tooltip(), TTM_GETTOOLCOUNT, 0, 0), 1);
    // Listed on the window's thread, as the search lists them; A and B share an address.
    for (const auto& device : {PRESS, UNIT_A, UNIT_B})
        dlg.State()->View().ListDevice(device);
    const std::wstring wordsOfA = L"10.77.0.50 is used by 02:00:00:00:00:01 and 02:00:00:00:00:02: "
                                  L"give one of them another address on its web page, with the "
                                  L"other one unplugged";
    const std::wstring wordsOfB = L"10.77.0.50 is used by 02:00:00:00:00:02 and 02:00:00:00:00:01: "
                                  L"give one of them another address on its web page, with the "
                                  L"other one unplugged";
    struct Row
    {
        const char* name;
        POINT point;
        std::wstring tip;
    };
    const Row rows[] = {
        {"unmarked line", driver::LinePoint(list, 0), L""},
        {"first of the pair", driver::LinePoint(list, 1), wordsOfA},
        {"second of the pair", driver::LinePoint(list, 2), wordsOfB},
        {"below the lines", driver::BlankPoint(list), L""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dlg.DeviceListTips().TipAt(row.point), row.tip);
    }

    // Renamed in place: its line and its words, which name no description, stay with it.
    dlg.State()->View().ListDevice(B_RENAMED);
    EXPECT_EQ(driver::WideLine(list, 2), L"TSQ:  B renamed  (same address as 02:00:00:00:00:01)");
    EXPECT_EQ(dlg.DeviceListTips().TipAt(driver::LinePoint(list, 2)), wordsOfB);
    EXPECT_EQ(dlg.DeviceListTips().TipAt(driver::LinePoint(list, 0)), L"");
    dlg.DestroyWindow();
}
} // namespace
