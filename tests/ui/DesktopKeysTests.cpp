// The keyboard and mouse as a Windows user knows them in dialogs, with real key and mouse
// events: every row of the shared key table (Enter, Esc and F1, alone and with Shift, Ctrl and
// Alt, in each dialog), the list's selection under Ctrl, and Shift+Tab out of the address field.
// The main-window rows search: they run only inside the isolated network.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/BroadcastPlan.h"
#include "search/ControlIds.h"
#include "support/IsolatedNetworkTest.h"
#include "support/KeyRows.h"
#include "support/UdpPeer.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/VPNDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace
{
// Gives the Qt key for a table row. Qt has two codes for the Enter keys, so Return becomes
// Key_Enter when the row is for the keypad and Key_Return otherwise. A row marked Other leaves the
// switch and is sent as the letter A.
Qt::Key QtKeyOf(const keyrows::KeyRow& row)
{
    switch (row.key)
    {
    case model::PressedKey::Return:
        return row.bKeypad ? Qt::Key_Enter : Qt::Key_Return;
    case model::PressedKey::Escape:
        return Qt::Key_Escape;
    case model::PressedKey::F1:
        return Qt::Key_F1;
    case model::PressedKey::Other:
        break;
    }
    return Qt::Key_A;
}

// Builds the modifiers sent along with QtKeyOf's key. Passing false to setFlag leaves that bit
// clear, so a keypad row with Shift yields ShiftModifier and KeypadModifier only. The keypad bit
// has to agree with Key_Enter, as it does in a real keypad event.
Qt::KeyboardModifiers QtModifiersOf(const keyrows::KeyRow& row)
{
    Qt::KeyboardModifiers held;
    held.setFlag(Qt::ShiftModifier, row.modifiers.bShift);
    held.setFlag(Qt::ControlModifier, row.modifiers.bCtrl);
    held.setFlag(Qt::AltModifier, row.modifiers.bAlt);
    held.setFlag(Qt::KeypadModifier, row.bKeypad);
    return held;
}
} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix; Qt
// Test pairs them by name, so both must be renamed together.
class CDesktopKeysTests : public uitest::CMainWindowTests
{
    Q_OBJECT

private slots:
    void keysInEachDialog_data();
    void keysInEachDialog();
    void listSelectionCannotBeCleared_data();
    void listSelectionCannotBeCleared();
    void tabLeavesTheAddressFromAnyField_data();
    void tabLeavesTheAddressFromAnyField();
};

void CDesktopKeysTests::keysInEachDialog_data()
{
    // The test receives only an index, fetched as "row", and looks the entry up in KEY_ROWS
    // itself.
    uitest::AddNamedRows(keyrows::KEY_ROWS);
}

// Opens the dialog a row names, puts the focus where the row says, sends one key and compares
// every visible effect with what OutcomeOf predicts for that row.
void CDesktopKeysTests::keysInEachDialog()
{
    QFETCH(int, row);
    const keyrows::KeyRow& key = keyrows::KEY_ROWS[row];
    // Declared before the dialogs so that it is destroyed after them: CVPNDlg is handed its
    // address.
    CBroadcastPlan settings; // the standard mode, as the settings dialog opens for it
    CUdpPeer peer(0);
    // Two owners, because the checks at the end need the CParvexDlg type for State(). Exactly one
    // of them is filled, and a null main later means that the row is not about the main window.
    std::unique_ptr<CParvexDlg> main;
    std::unique_ptr<CTemplateDialog> other;
    if (key.nDialog == keyrows::MAIN)
        main = OpenWindow(peer);
    else if (key.nDialog == keyrows::SETTINGS)
        other = std::make_unique<CVPNDlg>(&settings, nullptr);
    else
        other = std::make_unique<CAboutDlg>(nullptr);
    CTemplateDialog* dialog = main ? main.get() : other.get();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // The dialog has read the settings: Configure, if it runs, writes the standard mode back.
    settings.SetBroadcastMode(BROADCAST_CUSTOM);
    dialog->GetDlgItem(key.nFocusId)->setFocus();
    // The key goes to the widget that really holds the focus, once that is known to belong to the
    // row's control. Without the check, a refused focus would test the wrong control.
    QWidget* focus = QApplication::focusWidget();
    QCOMPARE(uitest::ControlIdOf(focus), key.nFocusId);
    // The cast gives null when the focused control is no button; clicks then stays empty and the
    // click count is not checked.
    auto* button = qobject_cast<QAbstractButton*>(dialog->GetDlgItem(key.nFocusId));
    std::optional<QSignalSpy> clicks;
    if (button)
        clicks.emplace(button, &QAbstractButton::clicked);
    QString helpCaption;
    // Must exist before the key is sent. If the key opens a modal window with its own event loop,
    // keyClick returns only after that window is closed, which this callback does.
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            helpCaption = modal->windowTitle();
            modal->close();
        },
        dialog);

    QTest::keyClick(focus, QtKeyOf(key), QtModifiersOf(key));

    const keyrows::KeyOutcome outcome = keyrows::OutcomeOf(key);
    const bool closes = outcome == keyrows::KeyOutcome::ClosesAccepted ||
                        outcome == keyrows::KeyOutcome::ClosesRejected;
    QCOMPARE(dialog->isVisible(), !closes);
    // The result is compared only for a dialog that has closed, since an open one has not been
    // answered yet.
    if (closes)
        QCOMPARE(dialog->result(), outcome == keyrows::KeyOutcome::ClosesAccepted
                                       ? int(QDialog::Accepted)
                                       : int(QDialog::Rejected));
    // One click is expected in two cases: the key pressed the focused button, or it accepted the
    // dialog while the focus was on IDOK itself. If Enter accepts the dialog from some other
    // button, that button must count 0.
    if (button)
        QCOMPARE(clicks->count(),
                 outcome == keyrows::KeyOutcome::ButtonClicked ||
                         (outcome == keyrows::KeyOutcome::ClosesAccepted && key.nFocusId == IDOK)
                     ? 1
                     : 0);
    QCOMPARE(watch.Fired(), outcome == keyrows::KeyOutcome::HelpShown);
    if (watch.Fired())
        QCOMPARE(helpCaption, QApplication::applicationName() + " Help");
    if (main)
    {
        QCOMPARE(main->State()->IsWindowClosed(), closes);
        // Only a click of the search button asks the search to stop.
        QCOMPARE(main->State()->Session().GetStopSearch(),
                 outcome == keyrows::KeyOutcome::ButtonClicked &&
                     key.nFocusId == IDC_SEARCH_BUTTON);
    }
    // Configure wrote the settings only when it ran.
    QCOMPARE(settings.GetBroadcastMode(),
             outcome == keyrows::KeyOutcome::ClosesAccepted && key.nDialog == keyrows::SETTINGS
                 ? BROADCAST_STANDARD
                 : BROADCAST_CUSTOM);
}

void CDesktopKeysTests::listSelectionCannotBeCleared_data()
{
    // The test body decodes this text: "ctrl-click" ends in the line number, and a text it does
    // not recognise falls through to the click on the blank area.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selected"); // the line selected afterwards
    QTest::newRow("Ctrl+click on the selected line keeps it") << "ctrl-click 0" << 0;
    QTest::newRow("Ctrl+Space keeps it") << "ctrl-space" << 0;
    QTest::newRow("a click below the lines keeps it") << "click blank" << 0;
    QTest::newRow("Ctrl+click on another line selects that one") << "ctrl-click 1" << 1;
    QTest::newRow("Ctrl+Down moves the selection") << "ctrl-down" << 1;
}

void CDesktopKeysTests::listSelectionCannotBeCleared()
{
    QFETCH(QString, action);
    QFETCH(int, selected);
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    // Both lines must be there before the test goes on, as item(1) is null while the list has only
    // one.
    QVERIFY(Serve(peer, {PRESS_1, PRESS_2}, [&] { return list->count() == 2; }));
    // The user picks the first line.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(dlg->State()->Window().GetSelectedDeviceLine(), 0);

    if (action.startsWith("ctrl-click"))
    {
        // Reads the last character only, so "ctrl-click 1" gives 1 and line numbers are limited to
        // one digit.
        const int line = action.back().digitValue();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(line)).center());
    }
    else if (action == "ctrl-space")
    {
        QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    }
    else if (action == "ctrl-down")
    {
        QTest::keyClick(list, Qt::Key_Down, Qt::ControlModifier);
    }
    else
    {
        // Aims at the middle of the viewport, 4 pixels above its bottom edge. This relies on the
        // two lines not reaching that far down.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->viewport()->width() / 2, list->viewport()->height() - 4));
    }

    // The selection is checked in the window's state, in the list widget and in the address shown,
    // which must all agree. A size of 1 also rules out Ctrl adding a second line.
    QCOMPARE(dlg->State()->Window().GetSelectedDeviceLine(), selected);
    QCOMPARE(list->selectedItems().size(), 1);
    QCOMPARE(uitest::Text(*dlg, IDC_IP_ADDRESS),
             selected == 0 ? QString("10.77.0.21") : QString("10.77.0.22"));
}

void CDesktopKeysTests::tabLeavesTheAddressFromAnyField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("focusId"); // where the focus goes
    // Whichever field the focus starts in, one key press must leave the whole control, not step to
    // the neighbouring field. Fields count from 0, so 3 is the last.
    QTest::newRow("Shift+Tab from the first field") << 0 << true << IDOK;
    QTest::newRow("Shift+Tab from the second field") << 1 << true << IDOK;
    QTest::newRow("Shift+Tab from the last field") << 3 << true << IDOK;
    QTest::newRow("Tab from the second field") << 1 << false << IDC_CUSTOM_BROADCAST_CHECK;
    QTest::newRow("Tab from the last field") << 3 << false << IDC_CUSTOM_BROADCAST_CHECK;
}

void CDesktopKeysTests::tabLeavesTheAddressFromAnyField()
{
    QFETCH(int, field);
    QFETCH(bool, backwards);
    QFETCH(int, focusId);
    // Has to outlive the dialog, which holds its address, so it is declared first.
    CBroadcastPlan main;
    CVPNDlg dialog(&main, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* clicked = dialog.AddressCtrl()->Field(field);
    // A click puts the focus straight into the chosen field, which tabbing from outside would not
    // do for the second or last one.
    QTest::mouseClick(clicked, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), clicked);

    // Shift+Tab reaches a widget as the back-tab key, as the X server sends it.
    if (backwards)
        QTest::keyClick(clicked, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(clicked, Qt::Key_Tab);

    QCOMPARE(uitest::ControlIdOf(QApplication::focusWidget()), focusId);
}

PARVEX_UI_TEST(CDesktopKeysTests);
#include "DesktopKeysTests.moc"
