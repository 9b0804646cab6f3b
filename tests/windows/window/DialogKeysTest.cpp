// The shared key table played on the real dialogs of parvex.exe, made in this process and run by
// their own modal loop: the focus put on the row's control, the modifiers held in the thread's
// keyboard state, and the key posted as the system posts it. What the dialog did is read back
// through the Windows API. The main window starts a search worker, so this runs only inside the
// isolated network, with its searches going to a port of the test's own.

#include "model/ResourceIds.h"
#include "search/BroadcastPlan.h"
#include "search/ControlIds.h"
#include "support/KeyRows.h"
#include "support/LoopbackWindowTest.h"
#include "testkit/WindowDriver.h"
#include "ui/windows/AboutDlg.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/VPNDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// DoModal's answer when the key left the dialog open and the test ended it.
constexpr INT_PTR STAYED_OPEN = 1000;
constexpr const char* ENDING_SEARCH = "Busy Ending Search...Please Wait";

// What one row's press left behind; the timers of the modal loop fill it in.
struct Seen
{
    const keyrows::KeyRow* pRow = nullptr;
    CTemplateDialog* pDialog = nullptr;
    CBroadcastPlan* pSettings = nullptr; // the settings dialog's
    int nFocusId = 0;                    // the control that had the focus when the key went down
    int nTries = 0;                      // ticks until the focus was there
    UINT_PTR nPressTimer = 0;
    UINT_PTR nLookTimer = 0;
    int nClicks = 0;       // BN_CLICKED from the row's button to the dialog
    std::string strHelp;   // the caption of a box opened over the dialog
    std::string strStatus; // the main window's status line after the key
};
Seen g_Seen;

// The dialog's control that `window` is or belongs to.
int ControlIdOf(HWND dialog, HWND window)
{
    while (window && ::GetParent(window) != dialog)
        window = ::GetParent(window);
    return window ? static_cast<short>(::GetDlgCtrlID(window)) : 0;
}

void HoldModifiers(const model::KeyModifiers& modifiers)
{
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_SHIFT] = modifiers.bShift ? 0x80 : 0;
    state[VK_CONTROL] = modifiers.bCtrl ? 0x80 : 0;
    state[VK_MENU] = modifiers.bAlt ? 0x80 : 0;
    ::SetKeyboardState(state);
}

LRESULT CALLBACK CountClicks(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && g_Seen.pDialog && sent->hwnd == g_Seen.pDialog->GetSafeHwnd() &&
        sent->message == WM_COMMAND && HIWORD(sent->wParam) == BN_CLICKED &&
        reinterpret_cast<HWND>(sent->lParam) == g_Seen.pDialog->GetDlgItem(g_Seen.pRow->nFocusId))
        ++g_Seen.nClicks;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Runs when the key's messages, and all they caused, have been handled: a timer's message comes
// only once nothing else is queued.
void CALLBACK LookAfterTheKey(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    HoldModifiers({});
    const HWND dialog = g_Seen.pDialog->GetSafeHwnd();
    if (!dialog)
        return;
    if (g_Seen.pRow->nDialog == keyrows::MAIN)
        g_Seen.strStatus = driver::ItemText(dialog, IDC_STATUS);
    if (const HWND box = driver::FindOwnedWindow(dialog))
    {
        g_Seen.strHelp = driver::Text(box);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    g_Seen.pDialog->EndDialog(STAYED_OPEN);
}

void CALLBACK PressTheKey(HWND, UINT, UINT_PTR id, DWORD)
{
    const keyrows::KeyRow& row = *g_Seen.pRow;
    const HWND dialog = g_Seen.pDialog->GetSafeHwnd();
    if (!dialog)
        return;
    // A dialog that has just opened may not be active yet, and takes no focus until it is: the
    // timer's next tick tries again.
    ::SetForegroundWindow(dialog);
    ::SetFocus(::GetDlgItem(dialog, row.nFocusId));
    const HWND focus = ::GetFocus();
    g_Seen.nFocusId = ControlIdOf(dialog, focus);
    if (g_Seen.nFocusId != row.nFocusId && ++g_Seen.nTries < 500)
        return;
    ::KillTimer(nullptr, id);
    if (!focus)
    {
        g_Seen.pDialog->EndDialog(STAYED_OPEN);
        return;
    }
    // The dialog has read the settings: Configure, if it runs, writes the standard mode back.
    if (g_Seen.pSettings)
        g_Seen.pSettings->SetBroadcastMode(BROADCAST_CUSTOM);

    const WORD key = row.key == model::PressedKey::Return   ? VK_RETURN
                     : row.key == model::PressedKey::Escape ? VK_ESCAPE
                                                            : VK_F1;
    HoldModifiers(row.modifiers);
    // With Alt held the system makes system keys of them; keypad Enter is an extended key.
    const UINT down = row.modifiers.bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN;
    const UINT up = row.modifiers.bAlt ? WM_SYSKEYUP : WM_KEYUP;
    const LPARAM bits = 1 | (::MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16) |
                        (row.bKeypad ? 1u << 24 : 0u) | (row.modifiers.bAlt ? 1u << 29 : 0u);
    ::PostMessageA(focus, down, key, bits);
    ::PostMessageA(focus, up, key, bits | (3u << 30));
    g_Seen.nLookTimer = ::SetTimer(nullptr, 0, 10, LookAfterTheKey);
}

class DialogKeys : public LoopbackWindowTest, public ::testing::WithParamInterface<keyrows::KeyRow>
{
protected:
    void TearDown() override
    {
        HoldModifiers({});
        g_Seen = {};
        LoopbackWindowTest::TearDown();
    }
};
} // namespace

TEST_P(DialogKeys, DoWhatTheKeyRulesSay)
{
    const keyrows::KeyRow& row = GetParam();
    CBroadcastPlan settings; // the standard mode, as the settings dialog opens for it
    std::unique_ptr<CTemplateDialog> dialog;
    if (row.nDialog == keyrows::MAIN)
        dialog = std::make_unique<CParvexDlg>(Network());
    else if (row.nDialog == keyrows::SETTINGS)
        dialog = std::make_unique<CVPNDlg>(&settings);
    else
        dialog = std::make_unique<CAboutDlg>();
    g_Seen = {};
    g_Seen.pRow = &row;
    g_Seen.pDialog = dialog.get();
    g_Seen.pSettings = &settings;
    const HHOOK hook =
        ::SetWindowsHookExA(WH_CALLWNDPROC, CountClicks, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    g_Seen.nPressTimer = ::SetTimer(nullptr, 0, 10, PressTheKey);

    const INT_PTR result = dialog->DoModal();
    ::UnhookWindowsHookEx(hook);
    // A dialog that the key ended leaves its timer and the key's release behind: neither may
    // reach the next row's dialog.
    ::KillTimer(nullptr, g_Seen.nPressTimer);
    ::KillTimer(nullptr, g_Seen.nLookTimer);
    MSG left;
    while (::PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE))
    {
    }

    ASSERT_EQ(g_Seen.nFocusId, row.nFocusId) << "the focus went where the row puts it";
    const keyrows::KeyOutcome outcome = keyrows::OutcomeOf(row);
    const INT_PTR expected = outcome == keyrows::KeyOutcome::ClosesAccepted   ? IDOK
                             : outcome == keyrows::KeyOutcome::ClosesRejected ? IDCANCEL
                                                                              : STAYED_OPEN;
    EXPECT_EQ(result, expected);
    const bool clicked = outcome == keyrows::KeyOutcome::ButtonClicked ||
                         (outcome == keyrows::KeyOutcome::ClosesAccepted && row.nFocusId == IDOK);
    EXPECT_EQ(g_Seen.nClicks, clicked ? 1 : 0) << "the focused button's click";
    std::string help;
    if (outcome == keyrows::KeyOutcome::HelpShown)
    {
        for (const wchar_t letter : CTemplateDialog::ApplicationName())
            help += static_cast<char>(letter);
        help += " Help";
    }
    EXPECT_EQ(g_Seen.strHelp, help) << "what opened over the dialog";
    if (row.nDialog == keyrows::MAIN && expected == STAYED_OPEN)
    {
        // Only a click of the search button asks the search to stop.
        EXPECT_EQ(g_Seen.strStatus == ENDING_SEARCH, clicked && row.nFocusId == IDC_SEARCH_BUTTON)
            << g_Seen.strStatus;
    }
    // Configure wrote the settings only when it ran.
    EXPECT_EQ(settings.GetBroadcastMode(),
              row.nDialog == keyrows::SETTINGS && outcome == keyrows::KeyOutcome::ClosesAccepted
                  ? BROADCAST_STANDARD
                  : BROADCAST_CUSTOM);
}

INSTANTIATE_TEST_SUITE_P(Rows, DialogKeys, ::testing::ValuesIn(keyrows::KEY_ROWS), RowName{});
