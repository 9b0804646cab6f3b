// The main window as the program runs it: opening, the command map, the keyboard, device
// texts from the network, the dialogs it opens, and closing while workers run. Every test
// here starts a search worker, which broadcasts: they run only inside the isolated network,
// with a loopback peer on a port of the test's own playing the devices.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "support/ExportReaders.h"
#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/DeviceListMenu.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ParvexApp.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/QtWindowOperations.h"
#include "ui/qt/VPNDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace
{
struct Device
{
    std::uint32_t ipaddr;
    const char* mac;
    std::string desc;
    const char* type;
    const char* sn;
};

std::string ReplyOf(const Device& device)
{
    return MakeReply(device.ipaddr, device.mac, device.desc, device.type, device.sn, 0xFFFFFF00,
                     0x0A4D0001);
}

bool IsSearchRequest(const CUdpPeer::Datagram& datagram)
{
    return datagram.bytes.size() == 512 && datagram.bytes[0] == 0xFF && datagram.bytes[1] == 0x01;
}

bool IsResetRequest(const CUdpPeer::Datagram& datagram)
{
    static const std::vector<std::uint8_t> word{0xFF, 'R', 'E', 'S', 'E', 'T'};
    return datagram.bytes.size() == 512 &&
           std::equal(word.begin(), word.end(), datagram.bytes.begin());
}

// Serves the window's event loop and plays the devices: every search request is answered
// with `devices`. Stops when `done` holds or after `timeoutMs`; returns `done()`.
bool Serve(CUdpPeer& peer, const std::vector<Device>& devices, const std::function<bool()>& done,
           int timeoutMs = 5000, const std::function<void(const CUdpPeer::Datagram&)>& seen = {})
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (auto datagram = peer.Receive(std::chrono::milliseconds(5)))
        {
            if (seen)
                seen(*datagram);
            if (IsSearchRequest(*datagram))
            {
                for (const Device& device : devices)
                    peer.Reply(*datagram, ReplyOf(device));
            }
        }
    }
    return done();
}

const Device PRESS_1{0x0A4D0015, "00:1b:2c:00:00:15", "Press line 1", "TSQ", "SN-0015"};
const Device PRESS_2{0x0A4D0016, "00:1b:2c:00:00:16", "Press line 2", "Corvane", "SN-0016"};
} // namespace

class CParvexDlgTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void initialState();
    void userSelectionShowsDetailsOperationSelectionDoesNot();
    void enterAndEscape_data();
    void enterAndEscape();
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
    void contextMenuCopiesAndExports();
    void actionsReportOnTheStatusLine();
    void screenshots();

private:
    std::unique_ptr<CParvexDlg> OpenWindow(const CUdpPeer& peer);
    static QString Text(const CParvexDlg& dlg, int id);

    std::vector<std::shared_ptr<CParvexState>> m_States;
};

void CParvexDlgTests::initTestCase()
{
    const std::string problem = isolated::Problem();
    if (!problem.empty())
        QFAIL(problem.c_str());
}

void CParvexDlgTests::cleanupTestCase()
{
    // Workers of closed windows end after their current reply wait; let them go before exit.
    for (const auto& state : m_States)
        QVERIFY(state->Workers().WaitForAll(std::chrono::seconds(5)));
}

std::unique_ptr<CParvexDlg> CParvexDlgTests::OpenWindow(const CUdpPeer& peer)
{
    CParvexDlg::Network network;
    network.nDiscoveryPort = peer.Port();
    auto dlg = std::make_unique<CParvexDlg>(network);
    m_States.push_back(dlg->State());
    dlg->show();
    return dlg;
}

QString CParvexDlgTests::Text(const CParvexDlg& dlg, int id)
{
    return uitest::ControlText(dlg.GetDlgItem(id));
}

void CParvexDlgTests::initialState()
{
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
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
    QCOMPARE(dlg->State()->GetBroadcastMode(), 2);
    QCOMPARE(dlg->State()->GetCustomBroadcast(), 0xFFFFFFFFu);
    QVERIFY(!dlg->State()->GetStopSearch());
    QCOMPARE(dlg->Actions()[0].kind, 1);
    QCOMPARE(dlg->Actions()[1].kind, 2);
    QVERIFY(dlg->Actions()[0].handler && dlg->Actions()[1].handler);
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
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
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

void CParvexDlgTests::enterAndEscape_data()
{
    QTest::addColumn<int>("focusId");
    QTest::addColumn<int>("key");    // 0: the close box
    QTest::addColumn<int>("result"); // -1: the window stays open
    const int open = -1, ok = QDialog::Accepted, cancel = QDialog::Rejected;
    QTest::newRow("Enter in the list box closes") << IDC_DEVICE_LIST << int(Qt::Key_Return) << ok;
    QTest::newRow("keypad Enter in the list box closes")
        << IDC_DEVICE_LIST << int(Qt::Key_Enter) << ok;
    QTest::newRow("Enter in the MAC edit closes") << IDC_RESET_MAC << int(Qt::Key_Return) << ok;
    QTest::newRow("Enter on the closed drop-down closes")
        << IDC_ACTION_COMBO << int(Qt::Key_Return) << ok;
    QTest::newRow("Enter on the check box closes") << IDC_NEW_WINDOW << int(Qt::Key_Return) << ok;
    QTest::newRow("Enter in a read-only field closes") << IDC_STATUS << int(Qt::Key_Return) << ok;
    QTest::newRow("Esc in the list box closes") << IDC_DEVICE_LIST << int(Qt::Key_Escape) << cancel;
    QTest::newRow("Esc in the MAC edit closes") << IDC_RESET_MAC << int(Qt::Key_Escape) << cancel;
    QTest::newRow("Esc on a push button closes")
        << IDC_SEARCH_BUTTON << int(Qt::Key_Escape) << cancel;
    QTest::newRow("the close box closes") << IDC_DEVICE_LIST << 0 << cancel;
    QTest::newRow("Enter on Stop Search clicks it")
        << IDC_SEARCH_BUTTON << int(Qt::Key_Return) << open;
    QTest::newRow("Enter on Reset Device clicks it")
        << IDC_RESET_BUTTON << int(Qt::Key_Return) << open;
}

void CParvexDlgTests::enterAndEscape()
{
    QFETCH(int, focusId);
    QFETCH(int, key);
    QFETCH(int, result);
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    dlg->Item<QLineEdit>(IDC_RESET_MAC)->setText("02:1a:2b:3c:4d:5e");
    dlg->GetDlgItem(focusId)->setFocus();
    QCOMPARE(uitest::ControlIdOf(QApplication::focusWidget()), focusId);

    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    if (key == 0)
        QVERIFY(dlg->close());
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    if (result != -1)
    {
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), result);
        QVERIFY(dlg->Operations()->IsDetached());
        return;
    }
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Operations()->IsDetached());
    if (focusId == IDC_SEARCH_BUTTON)
    {
        QVERIFY(dlg->State()->GetStopSearch());
        QCOMPARE(Text(*dlg, IDC_STATUS), QString("Busy Ending Search...Please Wait"));
    }
    else
    {
        // The reset worker reads the MAC edit and sends its request.
        std::string reset;
        QVERIFY(Serve(
            peer, {}, [&] { return !reset.empty(); }, 5000,
            [&](const CUdpPeer::Datagram& d)
            {
                if (IsResetRequest(d))
                    reset.assign(reinterpret_cast<const char*>(d.bytes.data()));
            }));
        QCOMPARE(reset, std::string("\xff"
                                    "RESET02:1a:2b:3c:4d:5e"));
    }
}

void CParvexDlgTests::escapeWithTheDropDownOpenClosesOnlyTheList()
{
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* combo = dlg->Item<QComboBox>(IDC_ACTION_COMBO);
    combo->setFocus();
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    QTRY_VERIFY(!combo->view()->isVisible());
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->Operations()->IsDetached());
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
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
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
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
    QStringList statuses;
    connect(dlg->Item<QLineEdit>(IDC_STATUS), &QLineEdit::textChanged, this,
            [&](const QString& text) { statuses << text; });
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
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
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
    QCOMPARE(dlg->State()->GetBroadcastMode(), 2);
    QCOMPARE(dlg->State()->GetCustomBroadcast(), 0xFFFFFFFFu);
}

void CParvexDlgTests::settingsDialogChangesTheSearch()
{
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    QStringList statuses;
    connect(dlg->Item<QLineEdit>(IDC_STATUS), &QLineEdit::textChanged, this,
            [&](const QString& text) { statuses << text; });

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
        dlg->OnAdvanced();
        QVERIFY(watch.Fired());
    }
    QCOMPARE(dlg->State()->GetBroadcastMode(), 2);
    QCOMPARE(dlg->State()->GetCustomBroadcast(), 0xFFFFFFFFu);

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
    QCOMPARE(dlg->State()->GetBroadcastMode(), 4);
    QCOMPARE(dlg->State()->GetCustomBroadcast(), 0x0A4D00C8u);
    // The running search takes the new mode from its next cycle on.
    QVERIFY(Serve(
        peer, {},
        [&] { return statuses.contains("Searching Network + Custom Broadcast for Devices..."); },
        6000));
}

void CParvexDlgTests::workersKeepReportingWhileAboutIsOpen()
{
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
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
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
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
    for (const char* topic : {"Device list", "Reset Device", "Advanced (VPN)", "STATUS"})
        QVERIFY2(helpText.contains(topic), topic);
    QVERIFY(dlg->isVisible());
}

void CParvexDlgTests::closingEndsAtOnceAndCutsWorkersOff()
{
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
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
    QVERIFY(dlg->Operations()->IsDetached());
    // What the program does after the window: it waits only briefly, not for the 2 s wait.
    QElapsedTimer clock;
    clock.start();
    CParvexApp::WaitBrieflyForWorkers(*state);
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

void CParvexDlgTests::contextMenuCopiesAndExports()
{
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
    const Device awkward{0x0A4D0018, "00:1b:2c:00:00:18", "Hall \"B\", caf\xe9", "TSQ", "SN,18"};
    // Formula starts, an escape sequence and other control bytes, as anyone on the network
    // could make a device send them.
    const Device hostile{0x0A4D0019, "@00:1b:2c:00:00:19",
                         "=HYPERLINK(\"http://example.invalid\",\"x\")", "\x1b[2JTSQ\x9b",
                         "-1\r\n+\t\x07"};
    QVERIFY(Serve(peer, {PRESS_1, awkward, hostile},
                  [&] { return list->count() == 3 && !Text(*dlg, IDC_IP_ADDRESS).isEmpty(); }));

    // Ctrl+C in the list copies the selected device, the second one once the user picks it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromLatin1("IP Address: 10.77.0.24\nSubnet Mask: 255.255.255.0\n"
                                 "Default Gateway: 10.77.0.1\nMAC Address: 00:1b:2c:00:00:18\n"
                                 "Type of Device: TSQ\nSerial Number: SN,18\n"
                                 "Description: Hall \"B\", caf\xe9\n"));
    // A device's control characters reach the clipboard as text, one field to a line.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(),
             QString::fromUtf8("IP Address: 10.77.0.25\nSubnet Mask: 255.255.255.0\n"
                               "Default Gateway: 10.77.0.1\nMAC Address: @00:1b:2c:00:00:19\n"
                               "Type of Device: \\x1b[2JTSQ\\x9b\n"
                               "Serial Number: -1\\x0d\\x0a+\\x09\\x07\n"
                               "Description: =HYPERLINK(\"http://example.invalid\",\"x\")\n"));

    // The export: a UTF-8 mark, then CSV that a strict reader takes back, in UTF-8, with no
    // formula and no control character but the line breaks and tabs that quoting carries.
    QTemporaryDir folder;
    const QString path = folder.filePath("devices.csv");
    dlg->DeviceListMenu().SetChooseExportPath([&](QWidget*) { return path; });
    dlg->DeviceListMenu().OnExportDeviceList();
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const std::string csv = bytes.mid(3).toStdString();
    QVERIFY(IsValidUtf8(csv));
    QVERIFY(!bytes.contains('\x1b'));
    std::string problem;
    const auto records = ReadCsv(csv, &problem);
    QVERIFY2(problem.empty(), problem.c_str());
    const std::vector<std::vector<std::string>> expected = {
        {"ipaddr", "netmask", "gateway", "iptype", "kind", "macaddr", "desc", "type", "sn"},
        {"10.77.0.21", "255.255.255.0", "10.77.0.1", "1", "1", "00:1b:2c:00:00:15", "Press line 1",
         "TSQ", "SN-0015"},
        {"10.77.0.24", "255.255.255.0", "10.77.0.1", "1", "1", "00:1b:2c:00:00:18",
         "Hall \"B\", caf\xc3\xa9", "TSQ", "SN,18"},
        {"10.77.0.25", "255.255.255.0", "10.77.0.1", "1", "0", "'@00:1b:2c:00:00:19",
         "'=HYPERLINK(\"http://example.invalid\",\"x\")", "\\x1b[2JTSQ\\x9b", "'-1\r\n+\t\\x07"}};
    QCOMPARE(records, expected);

    // A place that cannot be written is said in a message box, and nothing else changes.
    dlg->DeviceListMenu().SetChooseExportPath(
        [&](QWidget*) { return folder.filePath("missing/folder/devices.csv"); });
    QString warning;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                warning = box->text();
            modal->close();
        },
        dlg.get());
    dlg->DeviceListMenu().OnExportDeviceList();
    QVERIFY(watch.Fired());
    QVERIFY2(warning.startsWith("The device list could not be saved to"), qPrintable(warning));
}

// The three actions from the window's own controls, with a picture of each status text.
void CParvexDlgTests::actionsReportOnTheStatusLine()
{
    const QString folder = QStringLiteral(PARVEX_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);

    // Each status text of interest is photographed the moment it is shown, since the search
    // writes its own text again at every cycle.
    const QStringList wanted = {
        "No Devices available to open", "Sending Device Reset to 00:1b:2c:00:00:15",
        "Retry Search - device should appear within 30 seconds",
        "Starting LED blink to locate selected T5...", "LEDs blinking on: Press line 1"};
    QStringList seen;
    connect(dlg->Item<QLineEdit>(IDC_STATUS), &QLineEdit::textChanged, this,
            [&](const QString& text)
            {
                const int k = wanted.indexOf(text);
                if (k >= 0 && !seen.contains(text))
                {
                    seen << text;
                    dlg->grab().save(folder + QString("/action_%1.png").arg(k + 1));
                }
            });

    // Nothing listed yet: a double-click on the list's blank area has nothing to open.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       QPoint(list->viewport()->width() / 2, list->viewport()->height() - 4));
    QCOMPARE(Text(*dlg, IDC_STATUS), wanted[0]);

    std::vector<std::uint8_t> resetRequest;
    const auto answer = [&](const CUdpPeer::Datagram& datagram)
    {
        if (IsResetRequest(datagram))
            resetRequest = datagram.bytes;
        else if (datagram.bytes.size() == 512 && datagram.bytes[1] == 0x02)
            peer.Reply(datagram, std::string(datagram.bytes.begin(), datagram.bytes.end()));
    };
    QVERIFY(Serve(
        peer, {PRESS_1}, [&] { return list->count() == 1; }, 5000, answer));

    dlg->Item<QLineEdit>(IDC_RESET_MAC)->setText("00:1b:2c:00:00:15");
    QTest::mouseClick(dlg->GetDlgItem(IDC_RESET_BUTTON), Qt::LeftButton);
    QVERIFY(Serve(
        peer, {PRESS_1}, [&] { return seen.contains(wanted[2]); }, 6000, answer));
    QVERIFY(seen.contains(wanted[1]));
    QCOMPARE(std::string(resetRequest.begin() + 1, resetRequest.begin() + 23),
             std::string("RESET00:1b:2c:00:00:15"));

    QTest::mouseClick(dlg->GetDlgItem(IDC_EXECUTE), Qt::LeftButton);
    QVERIFY(Serve(
        peer, {PRESS_1}, [&] { return seen.contains(wanted[4]); }, 5000, answer));
    QCOMPARE(seen, wanted);
}

void CParvexDlgTests::screenshots()
{
    const QString folder = QStringLiteral(PARVEX_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    CUdpPeer peer(0);
    auto dlg = OpenWindow(peer);
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    auto* list = dlg->Item<QListWidget>(IDC_DEVICE_LIST);
    Device third{0x0A4D0017, "00:1b:2c:00:00:17", "<b>Packaging</b> & Co", "TSQ", "SN-0017"};
    QVERIFY(Serve(peer, {PRESS_1, PRESS_2, third},
                  [&] { return list->count() == 3 && !Text(*dlg, IDC_IP_ADDRESS).isEmpty(); }));
    dlg->Item<QLineEdit>(IDC_RESET_MAC)->setText("00:1b:2c:00:00:16");
    QVERIFY(dlg->grab().save(folder + "/main_window.png"));

    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            modal->grab().save(folder + "/settings_dialog.png");
            modal->close();
        });
    dlg->OnAdvanced();
    QVERIFY(watch.Fired());
    CAboutDlg about(dlg.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.grab().save(folder + "/about_box.png"));
    about.close();
    QVERIFY(QFileInfo(folder + "/settings_dialog.png").size() > 0);
}

PARVEX_UI_TEST(CParvexDlgTests);
#include "ParvexDlgTests.moc"
