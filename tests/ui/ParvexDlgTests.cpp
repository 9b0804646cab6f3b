// The main window as the program runs it: opening, the command map, the keyboard, device
// texts from the network, the dialogs it opens, and closing while workers run. Every test
// here starts a search worker, which broadcasts: they run only inside the isolated network,
// with a loopback peer on a port of the test's own playing the devices.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ExitWait.h"
#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/QtWindowOperations.h"
#include "ui/qt/VPNDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

class CParvexDlgTests : public uitest::CMainWindowTests
{
    Q_OBJECT

private slots:
    void initialState();
    void userSelectionShowsDetailsOperationSelectionDoesNot();
    void closeBoxEndsTheWindow();
    void escapeWithTheDropDownOpenClosesOnlyTheList();
    void deviceTextsShownLiterally_data();
    void deviceTextsShownLiterally();
    void executeHandsTheSelectedDeviceToItsAction();
    void menuAndButtonOpenTheDialogs_data();
    void menuAndButtonOpenTheDialogs();
    void settingsDialogChangesTheSearch();
    void workersKeepReportingWhileAboutIsOpen();
    void f1ShowsHelp();
    void closingEndsAtOnceAndCutsWorkersOff();
};

void CParvexDlgTests::initialState()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));

    QVERIFY(!dlg->Item<QCheckBox>(IDC_NEW_WINDOW)->isChecked());
    auto* actions = dlg->Item<QComboBox>(IDC_ACTION_COMBO);
    QCOMPARE(actions->count(), 1);
    QCOMPARE(actions->currentIndex(), 0);
    QCOMPARE(actions->currentText(), QString("Locate"));
    for (const int id : {IDC_SERIAL_NUMBER, IDC_IP_ADDRESS, IDC_DEVICE_TYPE, IDC_MAC_ADDRESS,
                         IDC_SUBNET_MASK, IDC_GATEWAY, IDC_RESET_MAC})
        QVERIFY2(Text(*dlg, id).isEmpty(), qPrintable(QString("control %1").arg(id)));
    QCOMPARE(Text(*dlg, IDC_SEARCH_BUTTON), QString("Stop Search"));
    QCOMPARE(dlg->State()->Plan().GetBroadcastMode(), 2);
    QCOMPARE(dlg->State()->Plan().GetCustomBroadcast(), 0xFFFFFFFFu);
    QVERIFY(!dlg->State()->Session().GetStopSearch());
    QCOMPARE(QApplication::focusWidget(), dlg->GetDlgItem(IDC_DEVICE_LIST));
    QVERIFY(!dlg->windowIcon().isNull());
    QCOMPARE(dlg->windowTitle(), QString("Tessaron Encoder Search Utility for Windows"));

    // The search worker started with the window: its first request arrives.
    bool searched = false;
    QVERIFY(Serve(
        peer, {}, [&] { return searched; }, 5000,
        [&](const CUdpPeer::Datagram& d) { searched = searched || IsSearchRequest(d); }));
    QTRY_COMPARE(Text(*dlg, IDC_STATUS), QString("Searching Network for Devices..."));
}

void CParvexDlgTests::userSelectionShowsDetailsOperationSelectionDoesNot()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    QSignalSpy userSelections(list, &QListWidget::itemSelectionChanged);

    QVERIFY(Serve(peer, {PRESS_1, PRESS_2},
                  [&] { return list->count() == 2 && !Text(*dlg, IDC_IP_ADDRESS).isEmpty(); }));
    // The worker selected the first line itself and showed it, without the handler.
    QCOMPARE(list->item(0)->text(), QString("TSQ:  Press line 1"));
    QCOMPARE(list->item(1)->text(), QString("Corvane:  Press line 2"));
    QVERIFY(list->item(0)->isSelected());
    QCOMPARE(userSelections.count(), 0);
    QCOMPARE(Text(*dlg, IDC_IP_ADDRESS), QString("10.77.0.21"));
    QCOMPARE(Text(*dlg, IDC_DETAILS_CAPTION), QString("Device Details:  Press line 1"));

    // The user's click runs the handler once, and it shows the clicked device.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QCOMPARE(userSelections.count(), 1);
    QCOMPARE(Text(*dlg, IDC_IP_ADDRESS), QString("10.77.0.22"));
    QCOMPARE(Text(*dlg, IDC_SUBNET_MASK), QString("255.255.255.0"));
    QCOMPARE(Text(*dlg, IDC_GATEWAY), QString("10.77.0.1"));
    QCOMPARE(Text(*dlg, IDC_MAC_ADDRESS), QString("00:1b:2c:00:00:16"));
    QCOMPARE(Text(*dlg, IDC_DEVICE_TYPE), QString("Corvane"));
    QCOMPARE(Text(*dlg, IDC_SERIAL_NUMBER), QString("SN-0016"));
    QCOMPARE(Text(*dlg, IDC_DETAILS_CAPTION), QString("Device Details:  Press line 2"));
}

// Enter, Esc and F1 in this window are rows of the shared key table (DesktopKeysTests).
void CParvexDlgTests::closeBoxEndsTheWindow()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    QVERIFY(dlg->close());
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    QVERIFY(dlg->State()->IsWindowClosed());
}

void CParvexDlgTests::escapeWithTheDropDownOpenClosesOnlyTheList()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* combo = dlg->Item<QComboBox>(IDC_ACTION_COMBO);
    combo->setFocus();
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QTRY_VERIFY(!combo->view()->isVisible());
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->State()->IsWindowClosed());
    QCOMPARE(combo->currentText(), QString("Locate"));
}

void CParvexDlgTests::deviceTextsShownLiterally_data()
{
    QTest::addColumn<QByteArray>("desc");
    QTest::addColumn<QString>("shown");
    QTest::newRow("markup stays text") << QByteArray("<b>x</b>") << QString("<b>x</b>");
    QTest::newRow("8-bit bytes are Latin-1")
        << QByteArray("Caf\xe9 \xb5s") << QString::fromUtf8("Caf\u00e9 \u00b5s");
    QTest::newRow("ampersands and entities stay")
        << QByteArray("a&b &lt;i&gt;") << QString("a&b &lt;i&gt;");
}

void CParvexDlgTests::deviceTextsShownLiterally()
{
    QFETCH(QByteArray, desc);
    QFETCH(QString, shown);
    auto [peer, dlg, list] = OpenPlayedWindow();
    Device device = PRESS_1;
    device.desc = desc.toStdString();
    auto* caption = dlg->Item<QLabel>(IDC_DETAILS_CAPTION);
    // The worker lists the device, then selects it and shows its details.
    QVERIFY(Serve(peer, {device}, [&] { return caption->text().startsWith("Device Details:"); }));

    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), "TSQ:  " + shown);
    QCOMPARE(caption->text(), "Device Details:  " + shown);
    QCOMPARE(caption->textFormat(), Qt::PlainText);
}

void CParvexDlgTests::executeHandsTheSelectedDeviceToItsAction()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    QStringList statuses;
    RecordStatusTexts(*dlg, statuses);
    // A device of kind 2: its action only reports, and sends nothing.
    QVERIFY(
        Serve(peer, {PRESS_2}, [&] { return list->count() == 1 && list->item(0)->isSelected(); }));
    QTest::mouseClick(dlg->GetDlgItem(IDC_EXECUTE), Qt::LeftButton);
    QTRY_VERIFY(statuses.contains("Starting LED blink to locate selected Corvane..."));
}

void CParvexDlgTests::menuAndButtonOpenTheDialogs_data()
{
    QTest::addColumn<int>("command"); // 0: click button 1014
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Help > About") << ID_HELP_ABOUT << "CAboutDlg"
                                  << "About Kelvo";
    QTest::newRow("Settings > Advanced (VPN)...") << ID_SETTINGS_ADVANCED << "CVPNDlg"
                                                  << "Advanced Search and VPN Settings";
    QTest::newRow("button 1014") << 0 << "CVPNDlg"
                                 << "Advanced Search and VPN Settings";
}

void CParvexDlgTests::menuAndButtonOpenTheDialogs()
{
    QFETCH(int, command);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));

    QString openedClass, openedCaption;
    QWidget* owner = nullptr;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            openedClass = modal->metaObject()->className();
            openedCaption = modal->windowTitle();
            owner = modal->parentWidget();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
    if (command != 0)
        dlg->MenuAction(command)->trigger();
    else
        QTest::mouseClick(dlg->GetDlgItem(IDC_ADVANCED), Qt::LeftButton);

    QVERIFY(watch.Fired());
    QCOMPARE(openedClass, className);
    QCOMPARE(openedCaption, caption);
    QCOMPARE(owner, dlg.get());
    // Esc closed the dialog, not the main window, and changed no setting.
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->State()->Plan().GetBroadcastMode(), 2);
    QCOMPARE(dlg->State()->Plan().GetCustomBroadcast(), 0xFFFFFFFFu);
}

void CParvexDlgTests::settingsDialogChangesTheSearch()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QStringList statuses;
    RecordStatusTexts(*dlg, statuses);

    // Only the standard broadcast ticked: a typed address is dropped.
    {
        const uitest::CModalWatch watch(
            [&](QWidget* modal)
            {
                auto* vpn = qobject_cast<CVPNDlg*>(modal);
                vpn->AddressCtrl()->SetAddress(0x0A4D00C8);
                vpn->CustomBroadcastCheck()->setChecked(false);
                vpn->StandardBroadcastCheck()->setChecked(true);
                vpn->Item<QPushButton>(IDOK)->click();
            });
        dlg->Presenter().OnAdvanced();
        QVERIFY(watch.Fired());
    }
    QCOMPARE(dlg->State()->Plan().GetBroadcastMode(), 2);
    QCOMPARE(dlg->State()->Plan().GetCustomBroadcast(), 0xFFFFFFFFu);

    // The next opening shows the old address again; now both broadcasts, with 10.77.0.200.
    QStringList shownFields;
    {
        const uitest::CModalWatch watch(
            [&](QWidget* modal)
            {
                auto* vpn = qobject_cast<CVPNDlg*>(modal);
                for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
                    shownFields << vpn->AddressCtrl()->Field(i)->text();
                vpn->AddressCtrl()->SetAddress(0x0A4D00C8);
                vpn->CustomBroadcastCheck()->setChecked(true);
                QTest::keyClick(vpn->CustomBroadcastCheck(), Qt::Key_Return);
            });
        QTest::mouseClick(dlg->GetDlgItem(IDC_ADVANCED), Qt::LeftButton);
        QVERIFY(watch.Fired());
    }
    QCOMPARE(shownFields, (QStringList{"255", "255", "255", "255"}));
    QCOMPARE(dlg->State()->Plan().GetBroadcastMode(), 4);
    QCOMPARE(dlg->State()->Plan().GetCustomBroadcast(), 0x0A4D00C8u);
    // The running search takes the new mode from its next cycle on.
    QVERIFY(Serve(
        peer, {},
        [&] { return statuses.contains("Searching Network + Custom Broadcast for Devices..."); },
        6000));
}

void CParvexDlgTests::workersKeepReportingWhileAboutIsOpen()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QStringList linesWhileOpen;
    bool aboutWasOpen = false;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            aboutWasOpen = qobject_cast<CAboutDlg*>(modal) && modal->isVisible();
            Serve(peer, {PRESS_1}, [&] { return list->count() == 1; });
            for (int i = 0; i < list->count(); ++i)
                linesWhileOpen << list->item(i)->text();
            modal->close();
        });
    dlg->MenuAction(ID_HELP_ABOUT)->trigger();
    QVERIFY(watch.Fired());
    QVERIFY(aboutWasOpen);
    QCOMPARE(linesWhileOpen, QStringList{"TSQ:  Press line 1"});
}

void CParvexDlgTests::f1ShowsHelp()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    QString helpText, helpCaption;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
            {
                helpText = box->text();
                helpCaption = box->windowTitle();
            }
            modal->close();
        });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QVERIFY(watch.Fired());
    QCOMPARE(helpCaption, QApplication::applicationName() + " Help");
    for (const char* topic :
         {"Device list", "Reset Device", "Advanced (VPN)", "STATUS", "No device found?"})
        QVERIFY2(helpText.contains(topic), topic);
    QVERIFY(dlg->isVisible());
}

void CParvexDlgTests::closingEndsAtOnceAndCutsWorkersOff()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    // Wait until the search worker has sent a request: it is now in its reply wait.
    std::optional<CUdpPeer::Datagram> request;
    QVERIFY(Serve(
        peer, {}, [&] { return request.has_value(); }, 5000,
        [&](const CUdpPeer::Datagram& d)
        {
            if (IsSearchRequest(d))
                request = d;
        }));
    const std::shared_ptr<CParvexState> state = dlg->State();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!dlg->isVisible());
    QVERIFY(dlg->State()->IsWindowClosed());
    // What the program does after the window: it waits only briefly, not for the 2 s wait.
    QElapsedTimer clock;
    clock.start();
    model::WaitBrieflyForWorkers(*state);
    const qint64 waited = clock.elapsed();
    QVERIFY2(waited < 1000, qPrintable(QString("waited %1 ms").arg(waited)));

    // A device answers the request the worker is still waiting on: nothing may reach the
    // window, neither the line nor the worker's closing messages.
    peer.Reply(*request, ReplyOf(PRESS_1));
    QElapsedTimer ending;
    ending.start();
    while (!state->Workers().WaitForAll(std::chrono::milliseconds(10)) && ending.elapsed() < 5000)
        QCoreApplication::processEvents();
    QVERIFY(state->Workers().WaitForAll(std::chrono::milliseconds(0)));
    QCoreApplication::processEvents();
    QCOMPARE(dlg->Item<QListWidget>(IDC_DEVICE_LIST)->count(), 0);
    QVERIFY(Text(*dlg, IDC_STATUS) != QString("Device Search Stopped by User"));
    QCOMPARE(Text(*dlg, IDC_SEARCH_BUTTON), QString("Stop Search"));
}

PARVEX_UI_TEST(CParvexDlgTests);
#include "ParvexDlgTests.moc"
