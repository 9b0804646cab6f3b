// A device text that is not plain ASCII, through every place the window puts it: the list,
// the details, the clipboard and the export. The bytes are read as Latin-1 everywhere; the
// clipboard and the export show control characters as \xNN, as the model's formats do.
// These tests search: they run only inside the isolated network.

#include "PlayedDevices.h"
#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/ControlIds.h"
#include "support/ExportReaders.h"
#include "support/IsolatedNetworkTest.h"
#include "support/UdpPeer.h"
#include "ui/qt/DeviceListMenu.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/QtWindowServices.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

class CDeviceTextTests : public uitest::CMainWindowTests
{
    Q_OBJECT

private slots:
    void textReachesEveryOutput_data();
    void textReachesEveryOutput();
};

void CDeviceTextTests::textReachesEveryOutput_data()
{
    QTest::addColumn<QByteArray>("sent");     // the device's bytes, as description and serial
    QTest::addColumn<QString>("shown");       // in the list and the details
    QTest::addColumn<QString>("copied");      // on the clipboard
    QTest::addColumn<QByteArray>("exported"); // in the export, UTF-8
    QTest::newRow("Latin-1 letters")
        << QByteArray("Caf\xe9 Stra\xdf"
                      "e")
        << QString::fromUtf8("Café Straße") << QString::fromUtf8("Café Straße")
        << QByteArray("Caf\xc3\xa9 Stra\xc3\x9f"
                      "e");
    QTest::newRow("a C1 byte") << QByteArray("Line\x85"
                                             "2")
                               << QString::fromUtf8("Line\u0085"
                                                    "2")
                               << QString("Line\\x852") << QByteArray("Line\\x852");
    // U+202E as UTF-8: read as Latin-1 it is three characters, and never turns the text round.
    QTest::newRow("a right-to-left override sent as text") << QByteArray("\xe2\x80\xae"
                                                                         "evil")
                                                           << QString::fromUtf8("\u00e2\u0080\u00ae"
                                                                                "evil")
                                                           << QString::fromUtf8("\u00e2\\x80\u00ae"
                                                                                "evil")
                                                           << QByteArray("\xc3\xa2\\x80\xc2\xae"
                                                                         "evil");
}

void CDeviceTextTests::textReachesEveryOutput()
{
    QFETCH(QByteArray, sent);
    QFETCH(QString, shown);
    QFETCH(QString, copied);
    QFETCH(QByteArray, exported);
    auto [peer, dlg, list] = OpenPlayedWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    Device device = PRESS_1;
    device.desc = sent.toStdString();
    device.sn = sent.constData();
    auto* caption = dlg->Item<QLabel>(IDC_DETAILS_CAPTION);
    QVERIFY(Serve(peer, {device}, [&] { return caption->text().startsWith("Device Details:"); }));

    QCOMPARE(list->item(0)->text(), "TSQ:  " + shown);
    QCOMPARE(caption->text(), "Device Details:  " + shown);
    QCOMPARE(uitest::Text(*dlg, IDC_SERIAL_NUMBER), shown);

    QApplication::clipboard()->clear();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString clipboard = QApplication::clipboard()->text();
    QVERIFY2(clipboard.contains("\nSerial Number: " + copied + "\n"), qPrintable(clipboard));
    QVERIFY2(clipboard.endsWith("\nDescription: " + copied + "\n"), qPrintable(clipboard));

    const QByteArray bytes = uitest::ExportDeviceList(*dlg);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const auto records = ReadCsv(bytes.mid(3).toStdString());
    QCOMPARE(records.size(), std::size_t(2));
    QCOMPARE(records[1][6], exported.toStdString()); // desc
    QCOMPARE(records[1][8], exported.toStdString()); // sn
}

PARVEX_UI_TEST(CDeviceTextTests);
#include "DeviceTextTests.moc"
