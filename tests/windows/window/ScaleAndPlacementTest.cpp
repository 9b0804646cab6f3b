// The Windows window at each monitor scale: the program is per-monitor DPI aware (so the system
// never stretches it as a bitmap), its icons are the images drawn for the size each scale asks
// for, and they follow the window to a monitor of another scale. And where the About box opens:
// centred on the window it came from, never off the screen. The main window starts a search
// worker, so these run only inside the isolated network, on a port of the test's own.

#include "model/ResourceIds.h"
#include "support/IsolatedNetworkTest.h"
#include "support/LoopbackWindowTest.h"
#include "support/UdpPeer.h"
#include "ui/windows/AboutDlg.h"
#include "ui/windows/ParvexDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
int IconWidth(HICON icon)
{
    ICONINFO info{};
    if (!icon || !::GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap{};
    ::GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The width of the image the icon resource holds nearest to `size`, as LoadImage picks it.
int NearestImageInResource(int size)
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC group = ::FindResourceW(module, MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON);
    if (!group)
        return 0;
    auto* directory = static_cast<BYTE*>(::LockResource(::LoadResource(module, group)));
    const int id = ::LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
    const HRSRC image = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
    if (!image)
        return 0;
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, image)));
    const HICON icon =
        ::CreateIconFromResourceEx(const_cast<BYTE*>(bytes), ::SizeofResource(module, image), TRUE,
                                   0x00030000, 0, 0, LR_DEFAULTCOLOR);
    const int width = IconWidth(icon);
    if (icon)
        ::DestroyIcon(icon);
    return width;
}

// The manifest the program carries (resource 1), as the system reads it when it starts.
std::string ProgramManifest()
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    if (!found)
        return {};
    const auto* text = static_cast<const char*>(::LockResource(::LoadResource(module, found)));
    return std::string(text, ::SizeofResource(module, found));
}

class WindowScale : public LoopbackWindowTest
{
};

// A window moved to a monitor of `dpi`, as the system tells it.
void MoveToScale(HWND window, UINT dpi)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ::SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&rect));
}
} // namespace

TEST_F(WindowScale, TheProgramIsPerMonitorAware)
{
    CParvexDlg dlg(Network());
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    const DPI_AWARENESS_CONTEXT context = ::GetWindowDpiAwarenessContext(window);
    EXPECT_EQ(::GetAwarenessFromDpiAwarenessContext(context), DPI_AWARENESS_PER_MONITOR_AWARE);
    // run-windows-tests runs the window's tests again at other scales and says which here, so
    // that a run meant for 150 % cannot pass at 100 %.
    if (const char* scale = std::getenv("PARVEX_TEST_DPI"))
    {
        EXPECT_EQ(::GetDpiForWindow(window), static_cast<UINT>(std::atoi(scale)));
    }
    dlg.DestroyWindow();
    // Version 2, in which the dialog manager scales dialogs, their fonts and frames itself, is
    // read from the manifest by Windows 10; wine gives per-monitor awareness without telling
    // the versions apart, so the declaration is checked as Windows reads it. The older keys
    // serve Windows 8.1 and 7.
    const std::string manifest = ProgramManifest();
    using ::testing::HasSubstr;
    EXPECT_THAT(manifest, HasSubstr("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                                    "WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"));
    EXPECT_THAT(manifest, HasSubstr("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                                    "WindowsSettings\">true/pm</dpiAware>"));
}

TEST_F(WindowScale, IconsAreTheImagesDrawnForEachScale)
{
    struct Row
    {
        const char* name;
        UINT dpi;
    };
    const Row rows[] = {{"100 %", 96}, {"125 %", 120}, {"150 %", 144}, {"200 %", 192}};
    CParvexDlg dlg(Network());
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    CAboutDlg about;
    const HWND aboutWindow = about.Create(window);
    ASSERT_NE(aboutWindow, nullptr);
    HWND picture = ::GetWindow(aboutWindow, GW_CHILD); // the template's first control
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MoveToScale(window, row.dpi);
        MoveToScale(aboutWindow, row.dpi);
        const int large = ::GetSystemMetricsForDpi(SM_CXICON, row.dpi);
        const int small = ::GetSystemMetricsForDpi(SM_CXSMICON, row.dpi);
        const auto big = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
        EXPECT_EQ(IconWidth(big), large);
        EXPECT_EQ(
            IconWidth(reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0))),
            small);
        EXPECT_EQ(::SendMessageW(window, WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(big))
            << "the drag icon is the large one";
        EXPECT_EQ(IconWidth(reinterpret_cast<HICON>(::SendMessageW(picture, STM_GETICON, 0, 0))),
                  large)
            << "the About box's picture";
        // Sharp: an image of that very size is in the program, not a neighbour scaled.
        EXPECT_EQ(NearestImageInResource(large), large);
        EXPECT_EQ(NearestImageInResource(small), small);
    }
    about.DestroyWindow();
    dlg.DestroyWindow();
}

TEST(AboutBox, OpensCentredOnTheWindowItCameFrom)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT work = monitor.rcWork;
    struct Row
    {
        const char* name;
        RECT owner;
        bool centred; // else only kept inside the work area
    };
    const Row rows[] = {
        {"on a window at the top left",
         {work.left + 40, work.top + 30, work.left + 740, work.top + 530},
         true},
        {"on a window lower right",
         {work.left + 300, work.top + 250, work.left + 900, work.top + 650},
         true},
        {"kept on the screen when the window hangs off its edge",
         {work.right - 120, work.top + 100, work.right + 580, work.top + 600},
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const HWND owner =
            ::CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, row.owner.left,
                              row.owner.top, row.owner.right - row.owner.left,
                              row.owner.bottom - row.owner.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        CAboutDlg about;
        const HWND box = about.Create(owner);
        ASSERT_NE(box, nullptr);
        RECT placed{};
        ::GetWindowRect(box, &placed);
        if (row.centred)
        {
            EXPECT_NEAR((placed.left + placed.right) / 2.0,
                        (row.owner.left + row.owner.right) / 2.0, 1.0);
            EXPECT_NEAR((placed.top + placed.bottom) / 2.0,
                        (row.owner.top + row.owner.bottom) / 2.0, 1.0);
        }
        EXPECT_GE(placed.left, work.left);
        EXPECT_GE(placed.top, work.top);
        EXPECT_LE(placed.right, work.right);
        EXPECT_LE(placed.bottom, work.bottom);
        about.DestroyWindow();
        ::DestroyWindow(owner);
    }
}
