/*
 * Opens a listed device with the box ticked and not ticked, and checks which program ran and with
 * which arguments. The fixture puts small scripts into a private desktop's bin folder, and the two
 * that act as openers each leave a record file. Each test waits for the record it expects and
 * checks that the other opener left none.
 */
#include "actions/OpenInBrowser.h"

#include "ActionsTestKit.h"
#include "support/ProcessTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The double-click's two ways on this desktop, with the real shell-open and registered-browser
// layers: only the programs they start are stand-ins, recording how they were started.

namespace
{
class DesktopBrowser : public ::testing::Test, protected kit::CPrivateDesktop
{
protected:
    DesktopBrowser() : CPrivateDesktop("data", {"none"})
    {
        kit::WriteRecorder(m_Root.File("bin/xdg-open"), m_Root.File("xdg-open.record"));
        kit::WriteRecorder(m_Root.File("bin/web-browser"), m_Root.File("web-browser.record"));
        // Names web-browser.desktop whatever it is asked; the entry written next leads from that
        // name to the recorder.
        kit::WriteFile(m_Root.File("bin/xdg-settings"),
                       "#!/bin/sh\nprintf 'web-browser.desktop\\n'\n", true);
        Entry("data", "web-browser.desktop", "web-browser --new-window %u");
    }

    const std::vector<Device_Description> m_List{kit::DeviceOfKind(0xC0A8010A, DEVICE_KIND_T5)};
};
} // namespace

TEST_F(DesktopBrowser, BoxNotTickedHandsTheAddressToXdgOpen)
{
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 0, 0), 0);
    EXPECT_EQ(kit::WaitForRecord(m_Root.File("xdg-open.record")),
              std::vector<std::string>{"http://192.168.1.10"});
    EXPECT_FALSE(kit::ReadWhole(m_Root.File("web-browser.record")));
}

TEST_F(DesktopBrowser, BoxTickedStartsTheDefaultBrowserWithTheAddressAlone)
{
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 0, 1), 0);
    // The entry's --new-window option must not appear: only the program is taken from its command.
    EXPECT_EQ(kit::WaitForRecord(m_Root.File("web-browser.record")),
              std::vector<std::string>{"http://192.168.1.10"});
    EXPECT_FALSE(kit::ReadWhole(m_Root.File("xdg-open.record")));
}

TEST_F(DesktopBrowser, NoDefaultBrowserStartsNothingAndStillCountsAsHandedOn)
{
    std::filesystem::remove(m_Root.File("bin/xdg-settings"));
    EXPECT_EQ(OpenDeviceInBrowser(m_List, 0, 1), 0);
    // Absence can only be shown by waiting, so the wait is kept to 300 ms.
    EXPECT_FALSE(
        kit::WaitForRecord(m_Root.File("web-browser.record"), std::chrono::milliseconds(300)));
    EXPECT_FALSE(kit::ReadWhole(m_Root.File("xdg-open.record")));
}
