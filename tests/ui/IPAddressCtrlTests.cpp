// The address control of the settings dialog: the address as one 32-bit number, blank fields,
// and typing.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "ui/qt/IPAddressCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class CIPAddressCtrlTests : public QObject
{
    Q_OBJECT

private slots:
    void setThenGet_data();
    void setThenGet();
    void blankFieldsReadAsZero_data();
    void blankFieldsReadAsZero();
    void typing_data();
    void typing();
    void clearLeavesItBlank();
};

void CIPAddressCtrlTests::setThenGet_data()
{
    QTest::addColumn<quint32>("address");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("all ones") << quint32(0xFFFFFFFF) << QStringList{"255", "255", "255", "255"};
    QTest::newRow("zero is shown as zeros, not blank")
        << quint32(0) << QStringList{"0", "0", "0", "0"};
    QTest::newRow("first field is the top byte")
        << quint32(0xC0A801FF) << QStringList{"192", "168", "1", "255"};
    QTest::newRow("bytes stay apart") << quint32(0x01020304) << QStringList{"1", "2", "3", "4"};
    QTest::newRow("low byte only") << quint32(0x0000000A) << QStringList{"0", "0", "0", "10"};
}

void CIPAddressCtrlTests::setThenGet()
{
    QFETCH(quint32, address);
    QFETCH(QStringList, fields);
    CIPAddressCtrl control;
    control.SetAddress(address);
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        QCOMPARE(control.Field(i)->text(), fields[i]);
    std::uint32_t read = 0x12345678;
    QCOMPARE(control.GetAddress(read), 4);
    QCOMPARE(read, address);
    QVERIFY(!control.IsBlank());
}

void CIPAddressCtrlTests::blankFieldsReadAsZero_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<int>("filled");
    QTest::newRow("wholly blank") << QStringList{"", "", "", ""} << quint32(0) << 0;
    QTest::newRow("second and fourth blank")
        << QStringList{"10", "", "1", ""} << quint32(0x0A000100) << 2;
    QTest::newRow("only the last") << QStringList{"", "", "", "7"} << quint32(7) << 1;
    QTest::newRow("a typed zero counts as filled")
        << QStringList{"0", "", "", ""} << quint32(0) << 1;
}

void CIPAddressCtrlTests::blankFieldsReadAsZero()
{
    QFETCH(QStringList, fields);
    QFETCH(quint32, address);
    QFETCH(int, filled);
    CIPAddressCtrl control;
    control.SetAddress(0xFFFFFFFF);
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        control.Field(i)->setText(fields[i]);
    std::uint32_t read = 0xFFFFFFFF;
    QCOMPARE(control.GetAddress(read), filled);
    QCOMPARE(read, address);
    QCOMPARE(control.IsBlank(), filled == 0);
}

void CIPAddressCtrlTests::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("dotted") << "192.168.1.255" << QStringList{"192", "168", "1", "255"};
    QTest::newRow("three digits move on")
        << "192168001255" << QStringList{"192", "168", "001", "255"};
    QTest::newRow("over 255 is refused") << "300.256" << QStringList{"30", "25", "", ""};
    QTest::newRow("a dot on an empty field stays") << "1..2" << QStringList{"1", "2", "", ""};
    QTest::newRow("letters are refused") << "1a0.x5" << QStringList{"10", "5", "", ""};
    QTest::newRow("backspace goes back a field") << "1.2\b\b\b3" << QStringList{"3", "", "", ""};
}

void CIPAddressCtrlTests::typing()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, fields);
    CIPAddressCtrl control;
    control.resize(200, 24);
    control.show();
    QVERIFY(QTest::qWaitForWindowActive(&control));
    control.setFocus();
    QCOMPARE(QApplication::focusWidget(), control.Field(0));
    uitest::TypeIntoFocus(keys);
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        QCOMPARE(control.Field(i)->text(), fields[i]);
}

void CIPAddressCtrlTests::clearLeavesItBlank()
{
    CIPAddressCtrl control;
    control.SetAddress(0x0A4D00FF);
    control.ClearAddress();
    QVERIFY(control.IsBlank());
    std::uint32_t read = 1;
    QCOMPARE(control.GetAddress(read), 0);
    QCOMPARE(read, 0u);
}

PARVEX_UI_TEST(CIPAddressCtrlTests);
#include "IPAddressCtrlTests.moc"
