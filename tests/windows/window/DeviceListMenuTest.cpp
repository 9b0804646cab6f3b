// The device list's extras in the Windows window: Ctrl+C in the list puts the selected device
// on the clipboard, "Export Device List..." saves the list as CSV where the save dialog says,
// and a save that fails says so in a message box. The main window starts a search worker, so
// these run only inside the isolated network, searching a port of the test's own.

#include "model/DeviceFormats.h"
#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "search/DeviceList.h"
#include "support/IsolatedNetworkTest.h"
#include "support/TestDevices.h"
#include "support/UdpPeer.h"
#include "testkit/WindowDriver.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/Win32WindowOperations.h"
#include "ui/windows/Win32WindowServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace
{
std::string WithCrLf(const std::string& text)
{
    std::string result;
    for (const char c : text)
    {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string g_strBoxText;
HWND g_hBoxOwner = nullptr;

// A failed save's message box is answered from a timer of this thread, which the box's own loop
// runs: its texts are kept in g_strBoxText and OK is pressed.
UINT_PTR AnswerMessageBoxOver(HWND owner)
{
    g_strBoxText.clear();
    g_hBoxOwner = owner;
    return ::SetTimer(nullptr, 0, 200,
                      [](HWND, UINT, UINT_PTR id, DWORD)
                      {
                          HWND box = nullptr;
                          ::EnumThreadWindows(
                              ::GetCurrentThreadId(),
                              [](HWND window, LPARAM found)
                              {
                                  if (::GetWindow(window, GW_OWNER) != g_hBoxOwner ||
                                      !::IsWindowVisible(window))
                                      return TRUE;
                                  *reinterpret_cast<HWND*>(found) = window;
                                  return FALSE;
                              },
                              reinterpret_cast<LPARAM>(&box));
                          if (!box)
                              return;
                          ::KillTimer(nullptr, id);
                          char text[512] = {};
                          for (HWND child = ::GetWindow(box, GW_CHILD); child;
                               child = ::GetWindow(child, GW_HWNDNEXT))
                          {
                              ::GetWindowTextA(child, text, sizeof text);
                              g_strBoxText += std::string(text) + "\n";
                          }
                          ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                      });
}

std::set<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::set<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

class DeviceListExtras : public IsolatedNetworkTest
{
protected:
    void SetUp() override
    {
        IsolatedNetworkTest::SetUp();
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_INTERNET_CLASSES};
        ::InitCommonControlsEx(&controls);
        m_hWnd = m_Dlg.Create();
        ASSERT_NE(m_hWnd, nullptr);
        // Two devices listed, the second selected: on the window's thread, as the search does.
        for (const Device_Description& device : m_Devices)
            m_Dlg.State()->View().ListDevice(device);
        m_Dlg.Operations()->SelectDeviceLine(1);
    }

    CUdpPeer m_Peer{0x7F000001, 0};
    CParvexDlg m_Dlg{
        CParvexDlg::Network{m_Peer.Port(), [] { return std::vector<std::uint32_t>{0x7F000001}; }}};
    HWND m_hWnd = nullptr;
    const std::vector<Device_Description> m_Devices{
        MakeDevice(0x0A4D0015, "00:1b:2c:00:00:15", "Press line 1", "TSQ", "SN-1", 0xFFFFFF00,
                   0x0A4D0001, 1, DEVICE_KIND_OTHER),
        MakeDevice(0x0A4D0016, "00:1b:2c:00:00:16", "Dock \"door\", 2", "Corvane", "SN-1",
                   0xFFFFFF00, 0x0A4D0001, 1, DEVICE_KIND_OTHER),
    };
};

// An empty folder of this process's own under the temporary folder: `prefix` and the process id.
std::filesystem::path EmptyFolder(const std::string& prefix)
{
    const auto folder =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(::GetCurrentProcessId()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}
} // namespace

TEST_F(DeviceListExtras, CtrlCInTheListCopiesTheSelectedDevice)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    // The character Ctrl+C types, as the list box receives it.
    ::SendDlgItemMessageA(m_hWnd, IDC_DEVICE_LIST, WM_CHAR, 3, 1);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    const HANDLE data = ::GetClipboardData(CF_TEXT);
    const std::string copied = data ? static_cast<const char*>(::GlobalLock(data)) : "";
    if (data)
        ::GlobalUnlock(data);
    ::CloseClipboard();
    EXPECT_EQ(copied, WithCrLf(model::FormatDeviceDetails(m_Devices[1])));
}

TEST_F(DeviceListExtras, CtrlCWaitsForAProgramThatHoldsTheClipboardAMoment)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    // Another thread holds the clipboard open, as a clipboard manager reading it does.
    std::promise<void> holding;
    std::thread holder(
        [&]
        {
            const bool opened = ::OpenClipboard(nullptr);
            holding.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (opened)
                ::CloseClipboard();
        });
    holding.get_future().wait();
    ::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, WM_CHAR, 3, 1);
    holder.join();
    EXPECT_NE(driver::ClipboardText().find(L"MAC Address: 00:1b:2c:00:00:16\r\n"),
              std::wstring::npos)
        << "nothing was copied";
}

TEST_F(DeviceListExtras, CtrlCWhileAnotherProgramKeepsTheClipboardSaysSo)
{
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    ::CloseClipboard();
    // Another thread holds the clipboard open until the copy has given up.
    std::promise<void> holding;
    std::promise<void> copied;
    std::thread holder(
        [&]
        {
            const bool opened = ::OpenClipboard(nullptr);
            holding.set_value();
            copied.get_future().wait();
            if (opened)
                ::CloseClipboard();
        });
    holding.get_future().wait();
    const UINT_PTR timer = AnswerMessageBoxOver(m_hWnd);
    ::SendDlgItemMessageW(m_hWnd, IDC_DEVICE_LIST, WM_CHAR, 3, 1);
    ::KillTimer(nullptr, timer);
    copied.set_value();
    holder.join();
    EXPECT_NE(g_strBoxText.find("The device details could not be copied: another program is "
                                "using the clipboard"),
              std::string::npos)
        << g_strBoxText;
    EXPECT_EQ(driver::ClipboardText().find(L"MAC Address"), std::wstring::npos)
        << "nothing was copied";
}

TEST_F(DeviceListExtras, ExportSavesWhereTheDialogSays)
{
    struct Row
    {
        const char* name;
        const char* file; // in a fresh folder; nullptr: the dialog was cancelled
        bool saved;
        const char* words; // what the warning says of the cause
    };
    const Row rows[] = {
        {"saved", "devices.csv", true, ""},
        {"cancelled", nullptr, false, ""},
        {"into a folder that does not exist", "missing\\devices.csv", false,
         ": the folder no longer exists"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto folder = EmptyFolder("parvex-export-");
        const std::string path = row.file ? (folder / row.file).string() : std::string();
        const std::wstring chosen = row.file ? (folder / row.file).wstring() : std::wstring();
        m_Dlg.Services().m_ChooseSavePath = [&](HWND, const auto&) { return chosen; };

        const UINT_PTR timer = AnswerMessageBoxOver(m_hWnd);
        m_Dlg.Presenter().OnMenuCommand(ID_EXPORT_DEVICE_LIST);
        ::KillTimer(nullptr, timer);

        if (row.saved)
        {
            // The UTF-8 mark first, so that a spreadsheet reads the device texts right.
            EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF" + model::FormatDevicesCsv(m_Devices));
            EXPECT_EQ(g_strBoxText, "");
        }
        else if (row.file)
        {
            EXPECT_FALSE(std::filesystem::exists(path));
            EXPECT_NE(
                g_strBoxText.find("The device list could not be saved to " + path + row.words),
                std::string::npos)
                << g_strBoxText;
        }
        else
        {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing saved";
            EXPECT_EQ(g_strBoxText, "");
        }
        std::filesystem::remove_all(folder);
    }
}

TEST_F(DeviceListExtras, ExportTouchesNoFileButItsTarget)
{
    // Another program's file named as a temporary of the export might be, and what stands at
    // the target beforehand.
    enum class Target
    {
        Absent,
        OldFile,
        Folder,
        ReadOnlyFile,
    };
    struct Row
    {
        const char* name;
        Target target;
        bool saved;
    };
    const Row rows[] = {
        {"new file", Target::Absent, true},
        {"replaces an old export", Target::OldFile, true},
        {"a folder in the way: nothing saved", Target::Folder, false},
        {"a read-only old export stays whole", Target::ReadOnlyFile, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto folder = EmptyFolder("parvex-aside-");
        const auto target = folder / "devices.csv";
        const auto other = folder / "devices.csv.part";
        const std::string otherBytes = "another program's work in progress";
        std::ofstream(other, std::ios::binary) << otherBytes;
        if (row.target == Target::OldFile || row.target == Target::ReadOnlyFile)
            std::ofstream(target, std::ios::binary) << "old export";
        if (row.target == Target::ReadOnlyFile)
        {
            ASSERT_TRUE(::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (row.target == Target::Folder)
            std::filesystem::create_directory(target);
        m_Dlg.Services().m_ChooseSavePath = [&](HWND, const auto&) { return target.wstring(); };

        const UINT_PTR timer = AnswerMessageBoxOver(m_hWnd);
        m_Dlg.Presenter().OnMenuCommand(ID_EXPORT_DEVICE_LIST);
        ::KillTimer(nullptr, timer);

        EXPECT_EQ(ReadFile(other), otherBytes) << "the other file is untouched";
        // Nothing is left beside the two: the export's own temporary has gone.
        EXPECT_EQ(FilesIn(folder),
                  (std::set<std::filesystem::path>{target.filename(), other.filename()}));
        if (row.saved)
        {
            EXPECT_EQ(ReadFile(target), model::FormatDeviceListExport(m_Devices));
            EXPECT_EQ(g_strBoxText, "");
        }
        else if (row.target == Target::ReadOnlyFile)
        {
            EXPECT_EQ(ReadFile(target), "old export");
            EXPECT_NE(g_strBoxText.find("could not be saved to " + target.string() +
                                        ": you may not write there"),
                      std::string::npos)
                << g_strBoxText;
            ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        else
        {
            EXPECT_TRUE(std::filesystem::is_directory(target));
            EXPECT_NE(g_strBoxText.find("could not be saved"), std::string::npos) << g_strBoxText;
        }
        std::filesystem::remove_all(folder);
    }
}

// A full disk: tools/windows/run-windows-tests mounts a small one, with an old export on it,
// before wine's server starts, so that wine sees it as it is (the folder in
// PARVEX_TEST_FULL_DISK, a Unix path that wine's Z: drive reaches).
TEST_F(DeviceListExtras, ExportOntoAFullDiskKeepsTheOldFile)
{
    const char* full = std::getenv("PARVEX_TEST_FULL_DISK");
    if (!full || !*full)
        GTEST_SKIP() << "no full disk of the test's own (PARVEX_TEST_FULL_DISK)";
    std::string dos = std::string("Z:") + full;
    std::replace(dos.begin(), dos.end(), '/', '\\');
    const std::filesystem::path folder(dos);
    const std::filesystem::path target = folder / "devices.csv";
    const std::set<std::filesystem::path> before = FilesIn(folder);
    ASSERT_EQ(ReadFile(target), "old export");
    m_Dlg.Services().m_ChooseSavePath = [&](HWND, const auto&) { return target.wstring(); };

    const UINT_PTR timer = AnswerMessageBoxOver(m_hWnd);
    m_Dlg.Presenter().OnMenuCommand(ID_EXPORT_DEVICE_LIST);
    ::KillTimer(nullptr, timer);

    EXPECT_EQ(ReadFile(target), "old export");
    EXPECT_EQ(FilesIn(folder), before) << "nothing of the export is left on the disk";
    EXPECT_NE(g_strBoxText.find("could not be saved to " + target.string() + ": the disk is full"),
              std::string::npos)
        << g_strBoxText;
}
