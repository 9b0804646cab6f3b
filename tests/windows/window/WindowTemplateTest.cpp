// The real dialogs of parvex.exe, made in this process from the window model's templates and
// looked at through the Windows API the way a user meets them: each control's id, class, text,
// style and place (the template's dialog units through MapDialogRect), the tab order, the menu
// bar, the system menu and the icons. The main window starts a search worker, so these tests
// run only inside the isolated network, and its searches go to a port of the test's own.

#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"
#include "model/SettingsOutcome.h"
#include "search/BroadcastPlan.h"
#include "search/ControlIds.h"
#include "search/WindowGate.h"
#include "support/IsolatedNetworkTest.h"
#include "support/LoopbackWindowTest.h"
#include "support/SettingsRows.h"
#include "support/UdpPeer.h"
#include "testkit/WindowDriver.h"
#include "ui/windows/AboutDlg.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/VPNDlg.h"
#include "ui/windows/Win32WindowOperations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string ClassOf(HWND window)
{
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window)
{
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// What a user must get from each kind of control, worked out here from the template's notes
// and independently of the window's own mapping. Button, static and combo box types are
// numbers in the low bits (`typeMask`), the rest are flags.
struct Expected
{
    const char* className;
    DWORD typeMask;
    DWORD type;
    DWORD required; // flags that must be set
    DWORD refused;  // flags that must not be
};

Expected ExpectedOf(const model::ControlTemplate& control)
{
    const model::ControlNote notes = control.notes;
    DWORD required = WS_CHILD | WS_VISIBLE;
    DWORD refused = 0;
    (Has(notes, model::ControlNote::TabStop) ? required : refused) |= WS_TABSTOP;
    // List boxes, and the opened list of a drop-down list, show the scroll bar (and its style
    // bit) only while their lines overflow.
    if (control.kind != model::ControlKind::ListBox &&
        control.kind != model::ControlKind::DropDownList)
        (Has(notes, model::ControlNote::VerticalScrollBar) ? required : refused) |= WS_VSCROLL;
    constexpr DWORD COMBO_TYPE_MASK = 3; // CBS_SIMPLE, CBS_DROPDOWN, CBS_DROPDOWNLIST
    switch (control.kind)
    {
    case model::ControlKind::ListBox:
        // Notifies, keeps the order lines were added, keeps the template's height.
        return {"ListBox", 0, 0, required | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                refused | LBS_SORT | LBS_MULTIPLESEL | LBS_EXTENDEDSEL};
    case model::ControlKind::Edit:
        (Has(notes, model::ControlNote::ReadOnly) ? required : refused) |= ES_READONLY;
        return {"Edit", 0, 0, required | ES_AUTOHSCROLL, refused | ES_MULTILINE | ES_PASSWORD};
    case model::ControlKind::PushButton:
        return {"Button", BS_TYPEMASK, BS_PUSHBUTTON, required, refused};
    case model::ControlKind::DefPushButton:
        return {"Button", BS_TYPEMASK, BS_DEFPUSHBUTTON, required, refused};
    case model::ControlKind::GroupBox:
        return {"Button", BS_TYPEMASK, BS_GROUPBOX, required, refused};
    case model::ControlKind::Static:
    {
        const DWORD alignment = Has(notes, model::ControlNote::TextCentred) ? SS_CENTER
                                : Has(notes, model::ControlNote::TextRight) ? SS_RIGHT
                                                                            : SS_LEFT;
        return {"Static", SS_TYPEMASK, alignment, required | SS_NOPREFIX, refused};
    }
    case model::ControlKind::CheckBox:
        return {"Button", BS_TYPEMASK, BS_AUTOCHECKBOX, required, refused};
    case model::ControlKind::DropDownList:
        (Has(notes, model::ControlNote::Sorted) ? required : refused) |= CBS_SORT;
        return {"ComboBox", COMBO_TYPE_MASK, CBS_DROPDOWNLIST, required, refused};
    case model::ControlKind::Icon:
        return {"Static", SS_TYPEMASK, SS_ICON, required, refused};
    case model::ControlKind::IPAddress:
        return {"SysIPAddress32", 0, 0, required, refused};
    }
    return {"", 0, 0, required, refused};
}

// Every control of the template against the window made from it.
void CheckControls(HWND dialog, const model::DialogTemplate& dialogTemplate)
{
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    ASSERT_EQ(children.size(), dialogTemplate.controls.size())
        << "one window per control of the template";

    for (std::size_t index = 0; index < children.size(); ++index)
    {
        const model::ControlTemplate& control = dialogTemplate.controls[index];
        const HWND window = children[index];
        SCOPED_TRACE("template " + std::to_string(dialogTemplate.nId) + ", control #" +
                     std::to_string(index + 1) + " (id " + std::to_string(control.nId) + ")");

        EXPECT_EQ(static_cast<int>(static_cast<short>(::GetDlgCtrlID(window))), control.nId);
        const Expected expected = ExpectedOf(control);
        EXPECT_STRCASEEQ(ClassOf(window).c_str(), expected.className);
        const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(window, GWL_STYLE));
        EXPECT_EQ(style & expected.typeMask, expected.type) << std::hex << "style " << style;
        EXPECT_EQ(style & expected.required, expected.required)
            << std::hex << "style " << style << " lacks some of " << expected.required;
        EXPECT_EQ(style & expected.refused, 0u)
            << std::hex << "style " << style << " has one of " << expected.refused;

        if (control.kind != model::ControlKind::Icon &&
            control.kind != model::ControlKind::IPAddress &&
            control.kind != model::ControlKind::DropDownList &&
            control.kind != model::ControlKind::ListBox)
        {
            EXPECT_EQ(TextOf(window), control.pszText ? control.pszText : "");
        }
        if (control.kind == model::ControlKind::Icon)
        {
            EXPECT_NE(::SendMessageA(window, STM_GETICON, 0, 0), 0) << "the icon is shown";
        }

        // The dialog manager converts the position and the size each on its own.
        RECT units{control.nLeft, control.nTop, control.nWidth, control.nHeight};
        ASSERT_TRUE(::MapDialogRect(dialog, &units));
        const RECT wanted{units.left, units.top, units.left + units.right,
                          units.top + units.bottom};
        RECT actual{};
        ::GetWindowRect(window, &actual);
        ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(actual.left, wanted.left);
        EXPECT_EQ(actual.top, wanted.top);
        if (control.kind == model::ControlKind::Icon)
        {
            // An icon control takes the size of its icon, whatever the template says.
            EXPECT_EQ(actual.right - actual.left, ::GetSystemMetrics(SM_CXICON));
            EXPECT_EQ(actual.bottom - actual.top, ::GetSystemMetrics(SM_CYICON));
        }
        else if (control.kind == model::ControlKind::DropDownList)
        {
            // Its window is the closed field; the template's height includes the opened list.
            EXPECT_EQ(actual.right, wanted.right);
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            ASSERT_TRUE(::GetComboBoxInfo(window, &info));
            RECT dropped{};
            ::SendMessageA(window, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&dropped), 2);
            EXPECT_GT(dropped.bottom, actual.bottom) << "the list opens below the field";
        }
        else
        {
            EXPECT_EQ(actual.right, wanted.right);
            EXPECT_EQ(actual.bottom, wanted.bottom);
        }
    }

    // The tab order is the template order of the tab stops, round and round.
    std::vector<HWND> stops;
    for (std::size_t index = 0; index < children.size(); ++index)
    {
        if (Has(dialogTemplate.controls[index].notes, model::ControlNote::TabStop))
            stops.push_back(children[index]);
    }
    ASSERT_FALSE(stops.empty());
    HWND at = stops.back();
    for (std::size_t step = 0; step < stops.size() + 1; ++step)
    {
        at = ::GetNextDlgTabItem(dialog, at, FALSE);
        EXPECT_EQ(at, stops[step % stops.size()]) << "tab step " << step;
    }
    EXPECT_EQ(::GetNextDlgTabItem(dialog, stops.front(), TRUE), stops.back()) << "Shift+Tab";
}

void CheckClientSize(HWND dialog, const model::DialogTemplate& dialogTemplate)
{
    RECT wanted{0, 0, dialogTemplate.nWidth, dialogTemplate.nHeight};
    ASSERT_TRUE(::MapDialogRect(dialog, &wanted));
    RECT client{};
    ::GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, wanted.right);
    EXPECT_EQ(client.bottom, wanted.bottom);
    EXPECT_EQ(TextOf(dialog), dialogTemplate.pszCaption);
}

// The dialog's font: 8-point "MS Shell Dlg", whatever face the system puts behind that name.
void CheckDialogUnitsFollowTheFont(HWND dialog)
{
    const HFONT font = reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    const HDC dc = ::GetDC(dialog);
    const HGDIOBJ old = ::SelectObject(dc, font);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    SIZE size{};
    ::GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    ::SelectObject(dc, old);
    const int logPixels = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(dialog, dc);
    LOGFONTA logFont{};
    ::GetObjectA(font, sizeof logFont, &logFont);
    EXPECT_EQ(-logFont.lfHeight, ::MulDiv(8, logPixels, 72)) << "8 points";
    // A horizontal dialog unit is a quarter of the average character width, a vertical one an
    // eighth of the font's height.
    const int averageWidth = (size.cx / 26 + 1) / 2;
    RECT units{0, 0, 4, 8};
    ::MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, averageWidth);
    EXPECT_EQ(units.bottom, metrics.tmHeight);
}

std::string g_strBoxText; // the texts of the last message box answered
HWND g_hBoxOwner = nullptr;

// The address control's four edits, the most significant byte first.
std::vector<HWND> AddressFields(HWND dialog)
{
    std::vector<HWND> fields;
    for (HWND edit = ::GetWindow(::GetDlgItem(dialog, IDC_VPN_ADDRESS), GW_CHILD); edit;
         edit = ::GetWindow(edit, GW_HWNDNEXT))
        fields.push_back(edit);
    return fields;
}

// Handles what is queued for this thread's windows.
void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

class WindowTemplates : public LoopbackWindowTest
{
};
} // namespace

TEST_F(WindowTemplates, MainWindowIsTheTemplate)
{
    CParvexDlg dlg(Network());
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    CheckClientSize(window, model::MainDialogTemplate());
    CheckControls(window, model::MainDialogTemplate());
    CheckDialogUnitsFollowTheFont(window);

    const LONG_PTR style = ::GetWindowLongPtrA(window, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "fixed size";
    EXPECT_TRUE(::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "task-bar button";

    // Opening: the list box has the focus, 1018 is unticked, the drop-down list shows "Locate".
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(window, IDC_DEVICE_LIST));
    EXPECT_EQ(::IsDlgButtonChecked(window, IDC_NEW_WINDOW), BST_UNCHECKED);
    EXPECT_EQ(TextOf(::GetDlgItem(window, IDC_ACTION_COMBO)), "Locate");
    EXPECT_EQ(::SendDlgItemMessageA(window, IDC_ACTION_COMBO, CB_GETCOUNT, 0, 0), 1);
    EXPECT_NE(::SendMessageA(window, WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_NE(::SendMessageA(window, WM_GETICON, ICON_SMALL, 0), 0);
    EXPECT_EQ(::SendMessageA(window, WM_QUERYDRAGICON, 0, 0),
              reinterpret_cast<LRESULT>(dlg.Icon()));
    dlg.DestroyWindow();
}

TEST_F(WindowTemplates, MenuBarIsMenuResource132WithTheTemplatesItems)
{
    CParvexDlg dlg(Network());
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    // The window's bar, and the resource as the program carries it.
    const HMENU menus[] = {::GetMenu(window),
                           ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(132))};

    // The model's menu table, its items grouped under their popups in the order given.
    struct Popup
    {
        std::string text;
        std::vector<const model::MenuItemTemplate*> items;
    };
    std::vector<Popup> expected;
    for (const model::MenuItemTemplate& item : model::MainDialogTemplate().menu)
    {
        if (expected.empty() || expected.back().text != item.pszPopup)
            expected.push_back({item.pszPopup, {}});
        expected.back().items.push_back(&item);
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(model::MainDialogTemplate().nMenuId, 132);
    for (const HMENU bar : menus)
    {
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(::GetMenuItemCount(bar), static_cast<int>(expected.size()));
        for (std::size_t index = 0; index < expected.size(); ++index)
        {
            char text[64] = {};
            ::GetMenuStringA(bar, static_cast<UINT>(index), text, sizeof text, MF_BYPOSITION);
            EXPECT_EQ(std::string(text), expected[index].text);
            const HMENU popup = ::GetSubMenu(bar, static_cast<int>(index));
            ASSERT_NE(popup, nullptr);
            ASSERT_EQ(::GetMenuItemCount(popup), static_cast<int>(expected[index].items.size()));
            for (std::size_t entry = 0; entry < expected[index].items.size(); ++entry)
            {
                const model::MenuItemTemplate& item = *expected[index].items[entry];
                ::GetMenuStringA(popup, static_cast<UINT>(entry), text, sizeof text, MF_BYPOSITION);
                EXPECT_EQ(std::string(text), item.pszItem);
                EXPECT_EQ(::GetMenuItemID(popup, static_cast<int>(entry)),
                          static_cast<UINT>(item.nCommand));
            }
        }
    }
    ::DestroyMenu(menus[1]);
    dlg.DestroyWindow();
}

TEST_F(WindowTemplates, SystemMenuEndsWithTheAboutItemAfterASeparator)
{
    CParvexDlg dlg(Network());
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    const HMENU menu = ::GetSystemMenu(window, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);

    MENUITEMINFOA separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_FTYPE;
    ASSERT_TRUE(::GetMenuItemInfoA(menu, static_cast<UINT>(count - 2), TRUE, &separator));
    EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

    char text[64] = {};
    ::GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Kelvo...");
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), 0x10u);
    dlg.DestroyWindow();
}

TEST_F(WindowTemplates, AboutBoxIsTheTemplate)
{
    CAboutDlg dlg;
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    CheckClientSize(window, model::AboutDialogTemplate());
    CheckControls(window, model::AboutDialogTemplate());
    EXPECT_FALSE(::GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(::GetMenu(window), nullptr);
    dlg.DestroyWindow();
}

TEST_F(WindowTemplates, SettingsDialogIsTheTemplateAndShowsTheSettings)
{
    for (const settingsrows::OpeningRow& row : settingsrows::OPENING_ROWS)
    {
        SCOPED_TRACE(row.name);
        CBroadcastPlan settings = settingsrows::PlanOf(row);
        CVPNDlg dlg(&settings);
        const HWND window = dlg.Create();
        ASSERT_NE(window, nullptr);
        CheckClientSize(window, model::VPNDialogTemplate());
        CheckControls(window, model::VPNDialogTemplate());
        EXPECT_EQ(::IsDlgButtonChecked(window, IDC_CUSTOM_BROADCAST_CHECK) == BST_CHECKED,
                  row.bCustom);
        EXPECT_EQ(::IsDlgButtonChecked(window, IDC_STANDARD_BROADCAST_CHECK) == BST_CHECKED,
                  row.bStandard);
        DWORD address = 0;
        EXPECT_EQ(::SendDlgItemMessageA(window, IDC_VPN_ADDRESS, IPM_GETADDRESS, 0,
                                        reinterpret_cast<LPARAM>(&address)),
                  4);
        EXPECT_EQ(address, row.dwAddress);
        // The four fields, first the most significant byte.
        const std::vector<HWND> fields = AddressFields(window);
        ASSERT_EQ(fields.size(), 4u);
        for (std::size_t field = 0; field < fields.size(); ++field)
            EXPECT_EQ(TextOf(fields[field]), row.fields[field]) << "field " << field;
        EXPECT_EQ(::GetFocus(), ::GetDlgItem(window, IDOK)) << "Configure has the focus";
        dlg.DestroyWindow();
    }
}

TEST_F(WindowTemplates, ConfigureOutcomes)
{
    for (const settingsrows::ConfigureRow& row : settingsrows::CONFIGURE_ROWS)
    {
        SCOPED_TRACE(row.name);
        // The order of the writes is the window model's; the dialog shows what it leaves.
        CBroadcastPlan settings = settingsrows::StartPlan();
        CVPNDlg dlg(&settings);
        const HWND window = dlg.Create();
        ASSERT_NE(window, nullptr);
        ::CheckDlgButton(window, IDC_CUSTOM_BROADCAST_CHECK, row.bCustom);
        ::CheckDlgButton(window, IDC_STANDARD_BROADCAST_CHECK, row.bStandard);
        const std::vector<HWND> fields = AddressFields(window);
        ASSERT_EQ(fields.size(), 4u);
        for (std::size_t field = 0; field < fields.size(); ++field)
            ::SetWindowTextA(fields[field], row.fields[field]);
        g_strBoxText.clear();
        if (!row.bAccepted)
        {
            // The message box is modal and needs its own answer: from a timer of this thread,
            // which the box's own loop runs, its texts are read and OK is pressed.
            g_hBoxOwner = window;
            ::SetTimer(nullptr, 0, 300,
                       [](HWND, UINT, UINT_PTR id, DWORD)
                       {
                           const HWND box = driver::FindOwnedWindow(g_hBoxOwner);
                           if (!box)
                               return;
                           ::KillTimer(nullptr, id);
                           for (HWND child = ::GetWindow(box, GW_CHILD); child;
                                child = ::GetWindow(child, GW_HWNDNEXT))
                               g_strBoxText += TextOf(child) + "\n";
                           ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                       });
        }
        ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window, IDOK)));
        Pump();
        EXPECT_EQ(settings.GetBroadcastMode(), row.nMode);
        EXPECT_EQ(settings.GetCustomBroadcast(), row.dwAddress);
        EXPECT_EQ(dlg.HasEnded(), row.bAccepted) << "the dialog closes only when accepted";
        if (!row.bAccepted)
        {
            EXPECT_NE(g_strBoxText.find(model::INVALID_CONFIGURATION_TEXT), std::string::npos)
                << "the message box said why: " << g_strBoxText;
            // Still open, as the user left it.
            EXPECT_EQ(::IsDlgButtonChecked(window, IDC_CUSTOM_BROADCAST_CHECK), BST_UNCHECKED);
            EXPECT_EQ(::IsDlgButtonChecked(window, IDC_STANDARD_BROADCAST_CHECK), BST_UNCHECKED);
            for (std::size_t field = 0; field < fields.size(); ++field)
                EXPECT_EQ(TextOf(fields[field]), row.fields[field]) << "field " << field;
        }
        dlg.DestroyWindow();
    }
}

namespace
{
// The main window's template with nothing behind it but the window operations, so that the
// test's own worker is the only one that calls them (through a gate, as the core does).
class CBareMainWindow : public CTemplateDialog
{
public:
    CBareMainWindow() : CTemplateDialog(model::MainDialogTemplate()) {}
    std::shared_ptr<CWin32WindowOperations> m_pOperations;

protected:
    bool OnMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) override
    {
        if (message != CWin32WindowOperations::WM_PARVEX_CALL || !m_pOperations)
            return false;
        m_pOperations->RunPendingCalls();
        result = TRUE;
        return true;
    }
};
} // namespace

TEST_F(WindowTemplates, ARewrittenLineKeepsItsPlaceSelectionAndTip)
{
    CBareMainWindow dlg;
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    const HWND list = ::GetDlgItem(window, IDC_DEVICE_LIST);
    auto operations = std::make_shared<CWin32WindowOperations>(window);
    operations->AddDeviceLine("TSQ:  one");
    operations->AddDeviceLine("TSQ:  two", "shares its address");
    operations->AddDeviceLine("TSQ:  three");
    operations->SelectDeviceLine(1);
    operations->SetDeviceLine(1, "TSQ:  two, renamed");
    operations->SetDeviceLine(0, "TSQ:  one (marked)", "no answer");
    operations->SetDeviceLine(3, "TSQ:  no such line");
    operations->SetDeviceLine(-1, "TSQ:  no such line");
    std::vector<std::string> lines;
    for (int i = 0; i < ::SendMessageA(list, LB_GETCOUNT, 0, 0); ++i)
    {
        char line[64] = {};
        ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(line));
        lines.emplace_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"TSQ:  one (marked)", "TSQ:  two, renamed",
                                               "TSQ:  three"}));
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(operations->LineTip(0), L"no answer");
    EXPECT_EQ(operations->LineTip(1), L"");
    dlg.DestroyWindow();
}

TEST_F(WindowTemplates, CloseWakesAWaitingWorkerAndNothingReachesTheWindowAfterIt)
{
    CBareMainWindow dlg;
    const HWND window = dlg.Create();
    ASSERT_NE(window, nullptr);
    const HWND list = ::GetDlgItem(window, IDC_DEVICE_LIST);
    dlg.m_pOperations = std::make_shared<CWin32WindowOperations>(window);
    auto operations = std::make_shared<CWindowGate>(dlg.m_pOperations);

    // A worker's call is carried out by the window's thread, which the worker waits for.
    std::atomic<bool> returned{false};
    std::thread worker(
        [&]
        {
            operations->AddDeviceLine("TSQ:  first");
            operations->SelectDeviceLine(0);
            returned = true;
        });
    while (!returned)
    {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.join();
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
    // The same call on the window's own thread runs at once.
    EXPECT_EQ(operations->GetSelectedDeviceLine(), 0);

    // A worker waits for a call the window's thread has not run; then the window goes.
    std::thread late([&] { operations->AddDeviceLine("TSQ:  late"); });
    while (operations->PendingCalls() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    operations->Close();
    late.join(); // it woke without the window's thread having run anything
    Pump();
    EXPECT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 1) << "nothing reached the window";
    // From now on reads answer as a window that is gone does.
    char buffer[8] = {'x'};
    std::thread reader(
        [&]
        {
            EXPECT_EQ(operations->GetDlgItemText(IDC_STATUS, buffer, sizeof buffer), 0);
            EXPECT_EQ(operations->GetSelectedDeviceLine(), -1);
            EXPECT_EQ(operations->GetCurSel(), -1);
        });
    reader.join();
    EXPECT_EQ(buffer[0], '\0');
    dlg.DestroyWindow();
}
