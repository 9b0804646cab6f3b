/*
 * Checks how a device's address becomes a request to the desktop shell, using a fake desktop that
 * records what it was asked to open and how often the browser registration was read. With the box
 * clear the URL itself is opened maximised; with it ticked the registered program is started with
 * the URL as its parameter. OpenDeviceInBrowser is tested first on plain lists, where 0 means
 * handed on and 1 means the selection named no entry. The double-click handler is then tested on a
 * main window, where the selection, the box and the status line come into play.
 */
#include "actions/OpenInBrowser.h"
#include "actions/DeviceActions.h"

#include "ActionsTestKit.h"
#include "support/NamedRows.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using platform::ShellRequest;

namespace
{
using ::PrintTo;

struct AddressRow
{
    const char* name;
    std::uint32_t ipaddr;
    std::string url;
};

// The highest byte comes first and each is written in decimal: 0xC0A8010A splits into C0, A8, 01
// and 0A, which gives 192.168.1.10.
const AddressRow ADDRESS_ROWS[] = {
    {"WorkedExample", 0xC0A8010A, "http://192.168.1.10"},
    {"ZeroAddress", 0x00000000, "http://0.0.0.0"},
    {"AllOnesIsTheLongestAddress", 0xFFFFFFFF, "http://255.255.255.255"},
    {"NoLeadingZeros", 0x0A000001, "http://10.0.0.1"},
    {"BytesMostSignificantFirst", 0x01020304, "http://1.2.3.4"},
};

class OpenDeviceAddress : public ::testing::TestWithParam<AddressRow>
{
protected:
    std::vector<Device_Description> m_List{
        kit::DeviceOfKind(0x0A0A0A0A, DEVICE_KIND_T5, "first", "mac-1"),
        kit::DeviceOfKind(GetParam().ipaddr, DEVICE_KIND_OTHER, "second", "mac-2"),
    };
    kit::CFakeDesktop m_Desktop;
};
} // namespace

TEST_P(OpenDeviceAddress, BoxNotTickedAsksTheShellToOpenTheAddressMaximised)
{
    // Registered although it must stay unused, so that a wrong use of it would show in the
    // request.
    m_Desktop.Register("\"C:\\Apps\\Web Tools\\browser.exe\" -new");
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 1, 0, m_Desktop.Services()), 0);
    const ShellRequest expected{"open", GetParam().url, "", platform::SW_SHOWMAXIMIZED};
    EXPECT_EQ(m_Desktop.Opened(), std::vector{expected});
    EXPECT_EQ(m_Desktop.Reads(), 0) << "the registration is read only for a new window";
}

TEST_P(OpenDeviceAddress, BoxTickedStartsTheRegisteredBrowserInANormalWindow)
{
    m_Desktop.Register("\"C:\\Apps\\Web Tools\\browser.exe\" -new");
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 1, 1, m_Desktop.Services()), 0);
    // The program is the quoted part of the command without its quotes. The registered "-new" is
    // dropped, and the URL alone makes up the parameters.
    const ShellRequest expected{"", "C:\\Apps\\Web Tools\\browser.exe", GetParam().url,
                                platform::SW_SHOWNORMAL};
    EXPECT_EQ(m_Desktop.Opened(), std::vector{expected});
    EXPECT_LT(GetParam().url.size(), static_cast<std::size_t>(URL_BUFFER_SIZE));
}

INSTANTIATE_TEST_SUITE_P(Addresses, OpenDeviceAddress, ::testing::ValuesIn(ADDRESS_ROWS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenDeviceInBrowser, SelectionThatNamesNoEntryOpensNothing)
{
    const std::vector<Device_Description> three{
        kit::DeviceOfKind(0x0A000001, DEVICE_KIND_T5, "a", "m1"),
        kit::DeviceOfKind(0x0A000002, DEVICE_KIND_T5, "b", "m2"),
        kit::DeviceOfKind(0x0A000003, DEVICE_KIND_T5, "c", "m3"),
    };
    // The rows probe both ends of the valid range 0 to size - 1: with three entries, -1 and 3 are
    // the nearest values outside it. An empty list has no valid selection, not even 0.
    const struct
    {
        const char* name;
        std::vector<Device_Description> list;
        std::int32_t selection;
    } rows[] = {
        {"NoSelection", three, -1},
        {"MostNegativeSelection", three, INT32_MIN},
        {"EmptiedListNoSelection", {}, -1},
        {"EmptiedListAfterTheSelectionWasRead", {}, 0},
        {"SelectionJustPastTheEnd", three, 3},
        {"SelectionFarPastTheEnd", three, INT32_MAX},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both box states must refuse alike. Zero reads in the ticked case show that the selection
        // is checked before the registration is looked up.
        for (const std::int32_t newWindow : {0, 1})
        {
            kit::CFakeDesktop desktop;
            desktop.Register("\"/usr/bin/web\" %u");
            EXPECT_EQ(OpenDeviceInBrowser(row.list, row.selection, newWindow, desktop.Services()),
                      1);
            EXPECT_TRUE(desktop.Opened().empty());
            EXPECT_EQ(desktop.Reads(), 0);
        }
    }
}

TEST(OpenDeviceInBrowser, OpensTheSelectedEntryOfTheCopy)
{
    const std::vector<Device_Description> list{
        kit::DeviceOfKind(0x0A000001, DEVICE_KIND_T5, "a", "m1"),
        kit::DeviceOfKind(0x0A000002, DEVICE_KIND_CORVANE, "b", "m2"),
        kit::DeviceOfKind(0x0A000003, DEVICE_KIND_OTHER, "c", "m3"),
    };
    // The addresses end in index + 1, so selection 2 must open 10.0.0.3. The three kinds differ,
    // which shows that the kind plays no part.
    for (std::int32_t selection = 0; selection < 3; ++selection)
    {
        kit::CFakeDesktop desktop;
        EXPECT_EQ(OpenDeviceInBrowser(list, selection, 0, desktop.Services()), 0);
        ASSERT_EQ(desktop.Opened().size(), 1u);
        EXPECT_EQ(desktop.Opened()[0].file, "http://10.0.0." + std::to_string(selection + 1));
    }
}

TEST(OpenDeviceInBrowser, AnyNonZeroBoxStateMeansANewWindow)
{
    const std::vector<Device_Description> list{kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5)};
    // Negative values count as ticked too, so the test must be for non-zero and not for greater
    // than zero or equal to 1.
    for (const std::int32_t state : {1, 2, -1, INT32_MIN})
    {
        kit::CFakeDesktop desktop;
        desktop.Register("\"C:\\Apps\\Reader\\reader.exe\" -url \"%1\"");
        EXPECT_EQ(OpenDeviceInBrowser(list, 0, state, desktop.Services()), 0);
        // The registered "-url" and "%1" are not filled in: the URL replaces everything after the
        // program.
        const ShellRequest expected{"", "C:\\Apps\\Reader\\reader.exe", "http://192.168.1.10",
                                    platform::SW_SHOWNORMAL};
        EXPECT_EQ(desktop.Opened(), std::vector{expected}) << "box state " << state;
    }
}

TEST(OpenDeviceInBrowser, EachCallReadsTheRegistrationAfresh)
{
    const std::vector<Device_Description> list{kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5)};
    kit::CFakeDesktop desktop;
    desktop.Register("\"/usr/bin/first\" %u");
    EXPECT_EQ(OpenDeviceInBrowser(list, 0, 1, desktop.Services()), 0);
    // Changed between the calls, so a path remembered from the first call would show up as
    // "/usr/bin/first" again.
    desktop.Register("\"/usr/bin/second\" %u");
    EXPECT_EQ(OpenDeviceInBrowser(list, 0, 1, desktop.Services()), 0);
    ASSERT_EQ(desktop.Opened().size(), 2u);
    EXPECT_EQ(desktop.Opened()[0].file, "/usr/bin/first");
    EXPECT_EQ(desktop.Opened()[1].file, "/usr/bin/second");
    EXPECT_EQ(desktop.Reads(), 2);
}

TEST(OpenDeviceInBrowser, NothingRegisteredStillCountsAsHandedOn)
{
    const std::vector<Device_Description> list{kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5)};
    kit::CFakeDesktop desktop;
    // The return value says that the request was passed to the shell, not that a browser started.
    // The program name is empty here, and the request still goes out.
    EXPECT_EQ(OpenDeviceInBrowser(list, 0, 1, desktop.Services()), 0);
    const ShellRequest expected{"", "", "http://192.168.1.10", platform::SW_SHOWNORMAL};
    EXPECT_EQ(desktop.Opened(), std::vector{expected});
}

namespace
{
// The double-click handler on a main window whose list the search has filled.
class DoubleClick : public ::testing::Test
{
protected:
    DoubleClick()
    {
        m_Main.List(kit::DeviceOfKind(0x0A000001, DEVICE_KIND_T5, "first", "m1"));
        m_Main.List(kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_CORVANE, "second", "m2"));
        m_Desktop.Register("\"C:\\Apps\\Web Tools\\browser.exe\" -new");
    }

    kit::CMainWindow m_Main;
    kit::CFakeDesktop m_Desktop;
};
} // namespace

TEST_F(DoubleClick, OnSelectedDeviceOpensItsPageAndLeavesTheStatusAlone)
{
    m_Main.Window().UserSelectLine(1);
    // Written by the test so that a status change made by the handler would appear as a second
    // text.
    m_Main.Window().SetDlgItemText(IDC_STATUS, "Searching Network for Devices...");
    actions::OnDblclkDeviceList(m_Main.State(), m_Desktop.Services());
    const ShellRequest expected{"open", "http://192.168.1.10", "", platform::SW_SHOWMAXIMIZED};
    EXPECT_EQ(m_Desktop.Opened(), std::vector{expected});
    EXPECT_EQ(m_Main.StatusTexts(), std::vector<std::string>{"Searching Network for Devices..."});
}

TEST_F(DoubleClick, TickedBoxOpensANewBrowserWindow)
{
    m_Main.Window().UserSelectLine(1);
    m_Main.Window().SetCheck(1);
    actions::OnDblclkDeviceList(m_Main.State(), m_Desktop.Services());
    const ShellRequest expected{"", "C:\\Apps\\Web Tools\\browser.exe", "http://192.168.1.10",
                                platform::SW_SHOWNORMAL};
    EXPECT_EQ(m_Desktop.Opened(), std::vector{expected});
    EXPECT_TRUE(m_Main.StatusTexts().empty());
}

TEST_F(DoubleClick, WithoutSelectionSaysSoAndOpensNothing)
{
    // Undoes the selection made by the listing, without which the handler would open the first
    // device.
    m_Main.Window().UserSelectLine(-1); // the search selected the first line
    actions::OnDblclkDeviceList(m_Main.State(), m_Desktop.Services());
    EXPECT_EQ(m_Main.StatusTexts(), std::vector<std::string>{"No Devices available to open"});
    EXPECT_TRUE(m_Desktop.Opened().empty());
    EXPECT_EQ(m_Desktop.Reads(), 0);
}

TEST_F(DoubleClick, SelectionOfAListEmptiedMeanwhileOpensNothing)
{
    m_Main.Window().UserSelectLine(1);
    m_Main.Window().SetCheck(1);
    m_Main.EmptyListKeepingLines(); // the search emptied the list, its lines not yet
    actions::OnDblclkDeviceList(m_Main.State(), m_Desktop.Services());
    EXPECT_EQ(m_Main.StatusTexts(), std::vector<std::string>{"No Devices available to open"});
    EXPECT_TRUE(m_Desktop.Opened().empty());
}
