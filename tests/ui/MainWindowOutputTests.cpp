// What the main window gives out: the selected device on the clipboard, the device list
// exported as CSV, the actions' texts on the status line, and pictures of the window and its
// dialogs. Like every main-window test, these search: they run only inside the isolated network.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "support/ExportReaders.h"
#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/DeviceListMenu.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/QtWindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class CMainWindowOutputTests : public uitest::CMainWindowTests
{
    Q_OBJECT

private slots:
    void contextMenuCopiesAndExports();
    void contextMenuEnablesAsThePresenterSays();
    void exportDialogSavesATypedNameAsCsv();
    void actionsReportOnTheStatusLine();
    void screenshots();
};

void CMainWindowOutputTests::contextMenuCopiesAndExports()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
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
    const QByteArray bytes = uitest::ExportDeviceList(*dlg);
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
    QTemporaryDir folder;
    dlg->Services().SetChooseSavePath([&](QWidget*, const auto&)
                                      { return folder.filePath("missing/folder/devices.csv"); });
    QString warning;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                warning = box->text();
            modal->close();
        },
        dlg.get());
    dlg->DeviceListMenu().Action(ID_EXPORT_DEVICE_LIST)->trigger();
    QVERIFY(watch.Fired());
    QVERIFY2(warning.startsWith("The device list could not be saved to"), qPrintable(warning));
    QVERIFY2(warning.contains(": the folder no longer exists"), qPrintable(warning));
}

void CMainWindowOutputTests::contextMenuEnablesAsThePresenterSays()
{
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    // Whether it opened, then Copy and Export.
    const auto openMenu = [&]
    {
        emit list->customContextMenuRequested(QPoint(4, 4));
        QMenu& menu = dlg->DeviceListMenu().Menu();
        const QList<bool> shown{menu.isVisible(),
                                dlg->DeviceListMenu().Action(ID_COPY_DEVICE_DETAILS)->isEnabled(),
                                dlg->DeviceListMenu().Action(ID_EXPORT_DEVICE_LIST)->isEnabled()};
        menu.close();
        return shown;
    };
    QCOMPARE(openMenu(), (QList<bool>{true, false, false}));
    // The search lists the first device, then selects it: two calls, so wait for both.
    QVERIFY(
        Serve(peer, {PRESS_1}, [&] { return list->count() == 1 && list->item(0)->isSelected(); }));
    QCOMPARE(openMenu(), (QList<bool>{true, true, true}));
}

// The save dialog itself, as a user answers it: a folder and a name typed without an
// extension, then Enter.
void CMainWindowOutputTests::exportDialogSavesATypedNameAsCsv()
{
    QTemporaryDir folder;
    struct Row
    {
        const char* typed;
        const char* saved; // empty: cancelled with Esc
    };
    const Row rows[] = {{"list", "list.csv"}, {"list.txt", "list.txt"}, {"", ""}};
    for (const Row& row : rows)
    {
        // Answered as a user does, once the dialog is open.
        const uitest::CModalWatch watch(
            [&](QWidget* modal)
            {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                                    : nullptr;
                if (!*row.typed || !name)
                {
                    QTest::keyClick(modal, Qt::Key_Escape);
                    return;
                }
                // The user is in the folder already, and types a bare name.
                dialog->setDirectory(folder.path());
                name->selectAll();
                QTest::keyClicks(name, QString::fromLatin1(row.typed));
                QTest::keyClick(name, Qt::Key_Return);
            });
        // A dialog still open long after its answer is closed, so the test fails, not hangs.
        bool stayedOpen = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout,
                         [&]
                         {
                             if (QWidget* modal = QApplication::activeModalWidget())
                             {
                                 stayedOpen = true;
                                 modal->close();
                             }
                         });
        guard.start(10000);
        const QString asked = AskSavePath(nullptr, model::ExportSaveDialog());
        const QString expected =
            *row.saved ? folder.filePath(QString::fromLatin1(row.saved)) : QString();
        QVERIFY2(!stayedOpen, row.typed);
        QCOMPARE(asked, expected);
    }
}

// The three actions from the window's own controls, with a picture of each status text.
void CMainWindowOutputTests::actionsReportOnTheStatusLine()
{
    const QString folder = QStringLiteral(PARVEX_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));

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

void CMainWindowOutputTests::screenshots()
{
    const QString folder = QStringLiteral(PARVEX_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(folder));
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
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
    dlg->Presenter().OnAdvanced();
    QVERIFY(watch.Fired());
    CAboutDlg about(dlg.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.grab().save(folder + "/about_box.png"));
    about.close();
    QVERIFY(QFileInfo(folder + "/settings_dialog.png").size() > 0);
}

PARVEX_UI_TEST(CMainWindowOutputTests);
#include "MainWindowOutputTests.moc"
