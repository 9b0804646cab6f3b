// parvex.exe at the sites of the field trouble, against parvex-sim.exe on the discovery port:
// every device listed with its marks within the cycle that makes the listing, the lines left
// as they are in the cycles after, and a click on a marked line saying on the status line what
// to do. Only inside the isolated network, on a display.

#include "discovery/DiscoveryProtocol.h"
#include "model/DialogTemplates.h"
#include "search/ControlIds.h"
#include "support/FieldSites.h"
#include "support/NamedRows.h"
#include "support/SimulatorTest.h"
#include "testkit/WindowDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace driver;
using namespace std::chrono_literals;

namespace
{
using ::PrintTo;

class WindowFieldSite : public SimulatorTest, public ::testing::WithParamInterface<FieldSite>
{
protected:
    void TearDown() override
    {
        if (m_Program.Pid() > 0 && !m_Program.ExitStatus())
            m_Program.Stop(2s);
        SimulatorTest::TearDown();
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int index = 0; index < LineCount(m_hList); ++index)
            lines.push_back(Line(m_hList, index));
        return lines;
    }

    int Searches() const
    {
        int count = 0;
        for (const auto& line : m_Sim.Log().Lines())
            count += !line.is_discarded() && line.value("kind", "") == "search";
        return count;
    }

    CTempDir m_Files;
    CProcess m_Program;
    HWND m_hMain = nullptr;
    HWND m_hList = nullptr;
};

TEST_P(WindowFieldSite, ListsEveryDeviceMarkedAndSettles)
{
    const FieldSite& site = GetParam();
    ASSERT_TRUE(StartSimulator({"--port", std::to_string(DISCOVERY_PORT), "--devices",
                                m_Files.Write("devices.json", site.devices)}));
    ASSERT_TRUE(m_Program.Start({PARVEX_WINDOW_PATH}, {})) << m_Program.Error();
    m_hMain = WaitForWindowOf(static_cast<DWORD>(m_Program.Pid()),
                              model::MainDialogTemplate().pszCaption, 20s);
    ASSERT_NE(m_hMain, nullptr) << "parvex.exe showed no main window";
    m_hList = ::GetDlgItem(m_hMain, IDC_DEVICE_LIST);

    std::vector<std::string> expected;
    for (const SiteListing& listed : site.listed)
        expected.push_back(listed.line);
    // The first line stays selected with its details shown, as its device's newest reply has
    // them; a moved device's line reads as before, so its new address tells the listings apart.
    const std::string firstAddress = site.listed.front().ipaddr;
    const std::string firstNetmask = site.listed.front().netmask;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            return Lines() == expected && ItemText(m_hMain, IDC_IP_ADDRESS) == firstAddress &&
                   ItemText(m_hMain, IDC_SUBNET_MASK) == firstNetmask;
        },
        std::chrono::milliseconds(3000 * (site.cycles + 2))))
        << ::testing::PrintToString(Lines());
    EXPECT_LE(Searches(), site.cycles) << "listed within the cycle, not a later one";

    const int searched = Searches();
    ASSERT_TRUE(WaitUntil([&] { return Searches() >= searched + 2; }, 10s));
    std::this_thread::sleep_for(300ms); // the last cycle's replies
    EXPECT_EQ(Lines(), expected);

    // A click on a marked line: the status line names the partners, or this computer's
    // network.
    for (int line = 0; line < static_cast<int>(site.listed.size()); ++line)
    {
        const SiteListing& listed = site.listed[static_cast<std::size_t>(line)];
        std::vector<std::string> named;
        for (const auto& [ipaddr, macaddr] : listed.conflictsWith)
            named.push_back(ipaddr == listed.ipaddr ? macaddr : ipaddr);
        if (!listed.onLocalNetwork)
            named.push_back("this computer on 10.77.0.0/24");
        if (named.empty())
            continue;
        // A click on the selected line changes no selection: none is selected first.
        ::SendMessageA(m_hList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Click(m_hList, LinePoint(m_hList, line));
        for (const std::string& text : named)
            EXPECT_TRUE(WaitUntil(
                [&] { return ItemText(m_hMain, IDC_STATUS).find(text) != std::string::npos; }, 3s))
                << ItemText(m_hMain, IDC_STATUS) << " lacks " << text;
        // The words outlast the search's next cycle.
        const std::string status = ItemText(m_hMain, IDC_STATUS);
        const int clicked = Searches();
        ASSERT_TRUE(WaitUntil([&] { return Searches() >= clicked + 1; }, 5s));
        std::this_thread::sleep_for(300ms); // that cycle's status text
        EXPECT_EQ(ItemText(m_hMain, IDC_STATUS), status);
    }
}

INSTANTIATE_TEST_SUITE_P(Sites, WindowFieldSite, ::testing::ValuesIn(FieldSites()), RowName{});
} // namespace
