// What a screen reader learns of each control of the three dialogs, asked the way it asks:
// AccessibleObjectFromWindow, then get_accName, get_accRole and get_accValue, and a list's
// lines as its children. The system's own guess names a field after the nearest text before it
// in tab order, which here is often another field's label; each control must carry the label a
// sighted user reads beside it. The main window starts a search worker, so these run only
// inside the isolated network, on a port of the test's own.

#include "model/ControlNames.h"
#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/windows/AboutDlg.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/VPNDlg.h"
#include "ui/windows/Win32WindowOperations.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Gives a COM reference back through Release, since the object's memory is not ours to delete.
// unique_ptr skips its deleter for a null pointer, so no check is needed here.
struct CReleaser
{
    void operator()(IUnknown* object) const { object->Release(); }
};
using AccessiblePtr = std::unique_ptr<IAccessible, CReleaser>;

// Asks for the client object, the control itself, rather than its window frame. The reference
// handed out belongs to the returned pointer; a failure gives null, so callers assert before they
// dereference.
AccessiblePtr AccessibleOf(HWND window)
{
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                            reinterpret_cast<void**>(&accessible))))
        return nullptr;
    return AccessiblePtr(accessible);
}

// Names the target of a query: CHILDID_SELF (0) is the object itself, and a list's lines count
// from 1. A VT_I4 variant owns nothing, so it can be copied and dropped without VariantClear.
VARIANT Child(LONG id)
{
    VARIANT child;
    ::VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// Takes ownership of `text` and frees it on success and failure alike; SysFreeString accepts null.
// A failed call and a missing text both come back as an empty string.
std::wstring TakeText(HRESULT result, BSTR text)
{
    std::wstring taken = SUCCEEDED(result) && text ? std::wstring(text, ::SysStringLen(text)) : L"";
    ::SysFreeString(text);
    return taken;
}

std::wstring NameOf(IAccessible& accessible, LONG child = CHILDID_SELF)
{
    BSTR name = nullptr;
    // A statement of its own, because TakeText receives the BSTR by value: within one argument
    // list the still null `name` could be copied before the call had filled it.
    const HRESULT result = accessible.get_accName(Child(child), &name);
    return TakeText(result, name);
}

std::wstring ValueOf(IAccessible& accessible, LONG child = CHILDID_SELF)
{
    BSTR value = nullptr;
    const HRESULT result = accessible.get_accValue(Child(child), &value);
    return TakeText(result, value);
}

// `answer` must stay a reference. RoleOf and StateOf make the call that fills the variant in the
// same argument list, and the body reads it only after that call has returned. A failure, or an
// answer that is no VT_I4, becomes -1.
LONG IntegerOf(HRESULT result, const VARIANT& answer)
{
    return SUCCEEDED(result) && answer.vt == VT_I4 ? answer.lVal : -1;
}

LONG RoleOf(IAccessible& accessible, LONG child = CHILDID_SELF)
{
    VARIANT role;
    ::VariantInit(&role);
    return IntegerOf(accessible.get_accRole(Child(child), &role), role);
}

LONG StateOf(IAccessible& accessible, LONG child)
{
    VARIANT state;
    ::VariantInit(&state);
    return IntegerOf(accessible.get_accState(Child(child), &state), state);
}

// Widens char by char with no code page, so it is right for ASCII only.
std::wstring Widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

bool IsClass(HWND window, const wchar_t* className)
{
    wchar_t name[32] = {};
    return ::GetClassNameW(window, name, 32) && ::lstrcmpiW(name, className) == 0;
}

// The role a screen reader must announce for the control as it stands on screen: read from the
// live window's class and style, not from the template's kind, so that a wrong kind or a wrong
// role for a kind both show. -1: any (the address control is the system's container of four
// fields).
LONG ExpectedRoleOf(HWND control)
{
    const LONG style = ::GetWindowLongW(control, GWL_STYLE);
    if (IsClass(control, L"Button"))
    {
        // Button types are numbers in the low bits, not flags, so they are masked and compared
        // whole. BS_GROUPBOX is 7 and BS_AUTOCHECKBOX is 3: testing bits would take a frame for a
        // check box, as 7 & 3 is 3.
        switch (style & BS_TYPEMASK)
        {
        case BS_GROUPBOX:
            return ROLE_SYSTEM_GROUPING;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return ROLE_SYSTEM_CHECKBUTTON;
        default:
            return ROLE_SYSTEM_PUSHBUTTON;
        }
    }
    if (IsClass(control, L"Static"))
        return (style & SS_TYPEMASK) == SS_ICON ? ROLE_SYSTEM_GRAPHIC : ROLE_SYSTEM_STATICTEXT;
    if (IsClass(control, L"Edit"))
        return ROLE_SYSTEM_TEXT;
    if (IsClass(control, L"ListBox"))
        return ROLE_SYSTEM_LIST;
    if (IsClass(control, L"ComboBox"))
        return ROLE_SYSTEM_COMBOBOX;
    return -1;
}

// One control with its expected name written out by hand, so that it does not depend on
// model::ControlName as the walk over the templates does. `name` only labels the row in a failure
// message.
struct NameRow
{
    const char* name;
    int nDialogId;
    int nControlId;
    const wchar_t* expected;
};

// The controls the system's guess gets wrong, and those with no text of their own.
const NameRow NAME_ROWS[] = {
    {"device list", IDD_PARVEX_DIALOG, IDC_DEVICE_LIST, L"Device List"},
    {"type field, after the Serial Number label", IDD_PARVEX_DIALOG, IDC_DEVICE_TYPE,
     L"Type of Device"},
    {"IP address field, after the Serial Number label", IDD_PARVEX_DIALOG, IDC_IP_ADDRESS,
     L"IP Address"},
    {"MAC address field, after the Serial Number label", IDD_PARVEX_DIALOG, IDC_MAC_ADDRESS,
     L"MAC Address"},
    {"serial number field", IDD_PARVEX_DIALOG, IDC_SERIAL_NUMBER, L"Serial Number"},
    {"subnet mask field", IDD_PARVEX_DIALOG, IDC_SUBNET_MASK, L"Subnet Mask"},
    {"gateway field", IDD_PARVEX_DIALOG, IDC_GATEWAY, L"Default Gateway"},
    {"status line", IDD_PARVEX_DIALOG, IDC_STATUS, L"Status"},
    {"MAC typed for a reset, after the STATUS label", IDD_PARVEX_DIALOG, IDC_RESET_MAC, L"MAC"},
    {"drop-down", IDD_PARVEX_DIALOG, IDC_ACTION_COMBO, L"Execute"},
    {"settings address", IDD_VPN_DIALOG, IDC_VPN_ADDRESS,
     L"Custom Broadcast Address (ex. 192.168.1.255)"},
    {"settings custom check box", IDD_VPN_DIALOG, IDC_CUSTOM_BROADCAST_CHECK,
     L"Send Custom Broadcast Address"},
    {"settings standard check box", IDD_VPN_DIALOG, IDC_STANDARD_BROADCAST_CHECK,
     L"Send Standard Broadcast Address"},
    {"About box's OK", IDD_ABOUTBOX, IDOK, L"OK"},
};

class AccessibleNames : public IsolatedNetworkTest
{
protected:
    static void SetUpTestSuite()
    {
        // ICC_INTERNET_CLASSES registers the IP address control. A dialog whose template uses an
        // unregistered class cannot be created, so this comes before any Create.
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_INTERNET_CLASSES};
        ::InitCommonControlsEx(&controls);
    }
    void SetUp() override
    {
        IsolatedNetworkTest::SetUp();
        // S_FALSE, for a thread that already has COM, counts as success and must be balanced by
        // CoUninitialize too. A refused call must not be, hence the flag.
        m_bCom = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        m_hMain = m_Main.Create();
        m_hAbout = m_About.Create(m_hMain);
        m_hSettings = m_Settings.Create(m_hMain);
        // A failure here skips the test body but not TearDown, which therefore also runs when a
        // window is missing.
        ASSERT_TRUE(m_hMain && m_hAbout && m_hSettings);
    }
    void TearDown() override
    {
        // The reverse of the order of creation: the two dialogs created with the main window as
        // parent go before it. The tests keep their accessible objects in locals, so these are
        // released before COM is closed below.
        m_Settings.DestroyWindow();
        m_About.DestroyWindow();
        m_Main.DestroyWindow();
        if (m_bCom)
            ::CoUninitialize();
        IsolatedNetworkTest::TearDown();
    }

    HWND DialogOf(int id) const
    {
        return id == IDD_PARVEX_DIALOG ? m_hMain : id == IDD_ABOUTBOX ? m_hAbout : m_hSettings;
    }

    // Members are built in this order, and it matters: m_Main's initialiser reads the peer's port,
    // and m_Settings keeps to values that must be constructed before it. 0x7F000001 is 127.0.0.1.
    CUdpPeer m_Peer{0x7F000001, 0};
    CParvexDlg m_Main{
        CParvexDlg::Network{m_Peer.Port(), [] { return std::vector<std::uint32_t>{0x7F000001}; }}};
    CAboutDlg m_About;
    CBroadcastPlan m_SettingsValues;
    CVPNDlg m_Settings{&m_SettingsValues};
    HWND m_hMain = nullptr;
    HWND m_hAbout = nullptr;
    HWND m_hSettings = nullptr;
    bool m_bCom = false;
};
} // namespace

TEST_F(AccessibleNames, EachControlIsAnnouncedByTheLabelBesideIt)
{
    for (const NameRow& row : NAME_ROWS)
    {
        SCOPED_TRACE(row.name);
        const HWND control = ::GetDlgItem(DialogOf(row.nDialogId), row.nControlId);
        // A missing control ends the whole test, leaving later rows unchecked; a wrong name below
        // only marks its row as failed.
        ASSERT_NE(control, nullptr);
        const AccessiblePtr accessible = AccessibleOf(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(NameOf(*accessible), row.expected);
    }
}

TEST_F(AccessibleNames, EveryControlOfEveryDialogHasItsNameAndRole)
{
    for (const model::DialogTemplate* dialog :
         {&model::MainDialogTemplate(), &model::AboutDialogTemplate(), &model::VPNDialogTemplate()})
    {
        // Pairs windows with template entries by position: a dialog creates its controls in
        // template order, and GW_CHILD with GW_HWNDNEXT visits them in that order. Restacking the
        // controls would break the pairing.
        std::size_t index = 0;
        for (HWND child = ::GetWindow(DialogOf(dialog->nId), GW_CHILD);
             child && index < dialog->controls.size();
             child = ::GetWindow(child, GW_HWNDNEXT), ++index)
        {
            const model::ControlTemplate& control = dialog->controls[index];
            SCOPED_TRACE("template " + std::to_string(dialog->nId) + ", control #" +
                         std::to_string(index + 1));
            const AccessiblePtr accessible = AccessibleOf(child);
            ASSERT_NE(accessible, nullptr);
            const std::string name = model::ControlName(*dialog, control);
            // The picture and the frame show nothing to read.
            if (control.kind != model::ControlKind::Icon &&
                control.kind != model::ControlKind::GroupBox)
            {
                EXPECT_FALSE(name.empty());
            }
            // Only a picture or frame may get here without a name; there is then no text to
            // compare, but its role is still checked.
            if (!name.empty())
            {
                EXPECT_EQ(NameOf(*accessible), Widen(name));
            }
            if (ExpectedRoleOf(child) != -1)
            {
                EXPECT_EQ(RoleOf(*accessible), ExpectedRoleOf(child));
            }
        }
        // Fewer windows than template entries end the walk early, which shows here.
        EXPECT_EQ(index, dialog->controls.size());
    }
}

TEST_F(AccessibleNames, FieldsAnnounceWhatTheyShowAndTheListItsLines)
{
    m_Main.Operations()->SetDlgItemText(IDC_STATUS, "Searching \xE9");
    m_Main.Operations()->AddDeviceLine("TSQ:  Caf\xE9");
    m_Main.Operations()->AddDeviceLine("Corvane:  Dock door 2");
    m_Main.Operations()->SelectDeviceLine(1);

    const AccessiblePtr status = AccessibleOf(::GetDlgItem(m_hMain, IDC_STATUS));
    ASSERT_NE(status, nullptr);
    // The single byte E9 set above must arrive as the Unicode character U+00E9, not as a raw or
    // lost byte.
    EXPECT_EQ(ValueOf(*status), L"Searching \u00E9");
    const AccessiblePtr action = AccessibleOf(::GetDlgItem(m_hMain, IDC_ACTION_COMBO));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(ValueOf(*action), L"Locate");

    const AccessiblePtr list = AccessibleOf(::GetDlgItem(m_hMain, IDC_DEVICE_LIST));
    ASSERT_NE(list, nullptr);
    LONG count = 0;
    ASSERT_EQ(list->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    struct Line
    {
        LONG child;
        const wchar_t* text;
        bool selected;
    };
    for (const Line& line :
         {Line{1, L"TSQ:  Caf\u00E9", false}, Line{2, L"Corvane:  Dock door 2", true}})
    {
        SCOPED_TRACE(line.child);
        EXPECT_EQ(NameOf(*list, line.child), line.text);
        EXPECT_EQ(RoleOf(*list, line.child), ROLE_SYSTEM_LISTITEM);
        // The state is a set of flags, so only the selected bit is compared.
        EXPECT_EQ((StateOf(*list, line.child) & STATE_SYSTEM_SELECTED) != 0, line.selected);
    }
    VARIANT selection;
    ::VariantInit(&selection);
    // One selected line is answered as its child number in a VT_I4. Several would come as another
    // variant type, which IntegerOf turns into -1.
    EXPECT_EQ(IntegerOf(list->get_accSelection(&selection), selection), 2);
    EXPECT_EQ(RoleOf(*list, 3), -1) << "no third line";

    // The focus goes into the address control's four fields: each is announced by the label.
    int fields = 0;
    for (HWND field = ::GetWindow(::GetDlgItem(m_hSettings, IDC_VPN_ADDRESS), GW_CHILD); field;
         field = ::GetWindow(field, GW_HWNDNEXT), ++fields)
    {
        SCOPED_TRACE("address field " + std::to_string(fields));
        const AccessiblePtr accessible = AccessibleOf(field);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(NameOf(*accessible), L"Custom Broadcast Address (ex. 192.168.1.255)");
        EXPECT_EQ(RoleOf(*accessible), ROLE_SYSTEM_TEXT);
        // The test sets no address, so each field shows its part of the one the dialog starts
        // with, 255.255.255.255.
        EXPECT_EQ(ValueOf(*accessible), L"255");
    }
    // Without this count, an address control with no child windows would pass the loop unchecked.
    EXPECT_EQ(fields, 4);
}
