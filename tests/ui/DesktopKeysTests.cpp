// The keyboard and mouse as a Windows user knows them in dialogs, with real key and mouse
// events: Enter and Esc with Shift or Ctrl held, the list's selection under Ctrl, and
// Shift+Tab out of the address field. The main-window rows search: they run only inside the
// isolated network.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/BroadcastPlan.h"
#include "search/ControlIds.h"
#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/VPNDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace
{
constexpr int STAYS_OPEN = -1;
} // namespace

class CDesktopKeysTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void modifiedEnterAndEscapeInTheMainWindow_data();
    void modifiedEnterAndEscapeInTheMainWindow();
    void modifiedEnterAndEscapeInTheDialogs_data();
    void modifiedEnterAndEscapeInTheDialogs();
    void listSelectionCannotBeCleared_data();
    void listSelectionCannotBeCleared();
    void tabLeavesTheAddressFromAnyField_data();
    void tabLeavesTheAddressFromAnyField();

private:
    uitest::COpenedWindows m_Windows;
};

void CDesktopKeysTests::initTestCase()
{
    uitest::RequireIsolatedNetwork();
}

void CDesktopKeysTests::cleanupTestCase()
{
    QVERIFY(m_Windows.WorkersEnded());
}

void CDesktopKeysTests::modifiedEnterAndEscapeInTheMainWindow_data()
{
    QTest::addColumn<int>("focusId");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result"); // STAYS_OPEN, or how the window closed
    const int ok = QDialog::Accepted, cancel = QDialog::Rejected;
    const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
    QTest::newRow("Shift+Enter in the list box closes")
        << IDC_DEVICE_LIST << int(Qt::Key_Return) << shift << ok;
    QTest::newRow("Ctrl+Enter in the MAC edit closes")
        << IDC_RESET_MAC << int(Qt::Key_Return) << ctrl << ok;
    QTest::newRow("Ctrl+Shift+keypad Enter on the check box closes")
        << IDC_NEW_WINDOW << int(Qt::Key_Enter) << (ctrl | shift | int(Qt::KeypadModifier)) << ok;
    QTest::newRow("Shift+Esc in the list box closes")
        << IDC_DEVICE_LIST << int(Qt::Key_Escape) << shift << cancel;
    QTest::newRow("Ctrl+Esc on a push button closes")
        << IDC_RESET_BUTTON << int(Qt::Key_Escape) << ctrl << cancel;
    QTest::newRow("Shift+Enter on Stop Search clicks it")
        << IDC_SEARCH_BUTTON << int(Qt::Key_Return) << shift << STAYS_OPEN;
    QTest::newRow("Alt+Enter is no dialog key")
        << IDC_DEVICE_LIST << int(Qt::Key_Return) << alt << STAYS_OPEN;
    QTest::newRow("Alt+Esc is no dialog key")
        << IDC_RESET_MAC << int(Qt::Key_Escape) << alt << STAYS_OPEN;
}

void CDesktopKeysTests::modifiedEnterAndEscapeInTheMainWindow()
{
    QFETCH(int, focusId);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    CUdpPeer peer(0);
    auto dlg = m_Windows.Open(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    dlg->GetDlgItem(focusId)->setFocus();
    QCOMPARE(uitest::ControlIdOf(QApplication::focusWidget()), focusId);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (result == STAYS_OPEN)
    {
        QVERIFY(dlg->isVisible());
        QVERIFY(!dlg->State()->IsWindowClosed());
        // Only a click of the search button asks the search to stop.
        QCOMPARE(dlg->State()->Session().GetStopSearch(), focusId == IDC_SEARCH_BUTTON);
        return;
    }
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), result);
}

void CDesktopKeysTests::modifiedEnterAndEscapeInTheDialogs_data()
{
    QTest::addColumn<bool>("settings"); // false: the About box
    QTest::addColumn<int>("focusId");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("result");
    const int ok = QDialog::Accepted, cancel = QDialog::Rejected;
    const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("settings: Shift+Enter on a check box runs Configure")
        << true << IDC_STANDARD_BROADCAST_CHECK << int(Qt::Key_Return) << shift << ok;
    QTest::newRow("settings: Ctrl+Esc in the address cancels")
        << true << IDC_VPN_ADDRESS << int(Qt::Key_Escape) << ctrl << cancel;
    QTest::newRow("About: Ctrl+Enter is OK") << false << IDOK << int(Qt::Key_Return) << ctrl << ok;
    QTest::newRow("About: Shift+Esc closes it")
        << false << IDOK << int(Qt::Key_Escape) << shift << cancel;
}

void CDesktopKeysTests::modifiedEnterAndEscapeInTheDialogs()
{
    QFETCH(bool, settings);
    QFETCH(int, focusId);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, result);
    CBroadcastPlan main;
    std::unique_ptr<CTemplateDialog> dialog;
    if (settings)
        dialog = std::make_unique<CVPNDlg>(&main, nullptr);
    else
        dialog = std::make_unique<CAboutDlg>(nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    // The dialog has read the plan: Configure, if it runs, writes the standard mode back.
    main.SetBroadcastMode(BROADCAST_CUSTOM);
    dialog->GetDlgItem(focusId)->setFocus();
    QCOMPARE(uitest::ControlIdOf(QApplication::focusWidget()), focusId);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), result);
    // Configure wrote the mode only when it ran.
    if (settings)
        QCOMPARE(main.GetBroadcastMode(),
                 result == QDialog::Accepted ? BROADCAST_STANDARD : BROADCAST_CUSTOM);
}

void CDesktopKeysTests::listSelectionCannotBeCleared_data()
{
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
    CUdpPeer peer(0);
    auto dlg = m_Windows.Open(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
    QVERIFY(Serve(peer, {PRESS_1, PRESS_2}, [&] { return list->count() == 2; }));
    // The user picks the first line.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(dlg->State()->Window().GetSelectedDeviceLine(), 0);

    if (action.startsWith("ctrl-click"))
    {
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
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(list->viewport()->width() / 2, list->viewport()->height() - 4));
    }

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
    CBroadcastPlan main;
    CVPNDlg dialog(&main, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* clicked = dialog.AddressCtrl()->Field(field);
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
