// The address control of the settings dialog: the address as one 32-bit number, blank fields,
// and typing.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "ui/qt/IPAddressCtrl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// The value tests use a control that is never shown, through SetAddress, Field and GetAddress.
// Only typing() needs an active window, because there the focus moves between fields.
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
    // 0xC0A801FF splits into C0, A8, 01 and FF, which are 192, 168, 1 and 255 from left to right.
    QTest::newRow("first field is the top byte")
        << quint32(0xC0A801FF) << QStringList{"192", "168", "1", "255"};
    // Four different bytes, so two swapped fields would show.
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
    // A value that is in none of the rows, so a GetAddress that left its argument untouched would
    // be noticed.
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
    // The blanks read as zero bytes: 10, 0, 1, 0 makes 0x0A000100, with two fields filled.
    QTest::newRow("second and fourth blank")
        << QStringList{"10", "", "1", ""} << quint32(0x0A000100) << 2;
    QTest::newRow("only the last") << QStringList{"", "", "", "7"} << quint32(7) << 1;
    // The same number as the wholly blank row; only the count, 1 against 0, tells them apart.
    QTest::newRow("a typed zero counts as filled")
        << QStringList{"0", "", "", ""} << quint32(0) << 1;
}

void CIPAddressCtrlTests::blankFieldsReadAsZero()
{
    QFETCH(QStringList, fields);
    QFETCH(quint32, address);
    QFETCH(int, filled);
    CIPAddressCtrl control;
    // Starts from 255 in every field, so a blank in the row has to remove a number that was there.
    // The setText calls below bypass the key handling, which typing() covers.
    control.SetAddress(0xFFFFFFFF);
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        control.Field(i)->setText(fields[i]);
    std::uint32_t read = 0xFFFFFFFF;
    QCOMPARE(control.GetAddress(read), filled);
    QCOMPARE(read, address);
    // Blank means that no field is filled, not that the address is zero.
    QCOMPARE(control.IsBlank(), filled == 0);
}

void CIPAddressCtrlTests::typing_data()
{
    // Typed as a user does after tabbing into the control, over blank fields and over the
    // settings dialog's usual 255.255.255.255; "\b" is Backspace.
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<quint32>("address");
    QTest::newRow("dotted") << false << "192.168.1.255" << QStringList{"192", "168", "1", "255"}
                            << quint32(0xC0A801FF);
    QTest::newRow("three digits move on, leading zeros go")
        << false << "192168001255" << QStringList{"192", "168", "1", "255"} << quint32(0xC0A801FF);
    // The second 0 would make 300, so the field stays at 30; the dot moves on, and the 6 that
    // would make 256 is refused, leaving 25. In hex these are 1E and 19.
    QTest::newRow("over 255 is refused")
        << false << "300.256" << QStringList{"30", "25", "", ""} << quint32(0x1E190000);
    // The first dot leaves the 1 for the second field. The next dot finds that field empty and
    // does not move, so the 2 lands there.
    QTest::newRow("a dot on an empty field stays")
        << false << "1..2" << QStringList{"1", "2", "", ""} << quint32(0x01020000);
    QTest::newRow("letters are refused")
        << false << "1a0.x5" << QStringList{"10", "5", "", ""} << quint32(0x0A050000);
    QTest::newRow("backspace goes back a field")
        << false << "1.2\b\b\b3" << QStringList{"3", "", "", ""} << quint32(0x03000000);
    QTest::newRow("a full field's dot is not a second move")
        << false << "127.0.0.1" << QStringList{"127", "0", "0", "1"} << quint32(0x7F000001);
    // After 127 the focus has already moved on, to a field that still holds 255. The dot that
    // follows must not skip it, or the first 0 would land one field too far.
    QTest::newRow("loopback over a filled address")
        << true << "127.0.0.1" << QStringList{"127", "0", "0", "1"} << quint32(0x7F000001);
    QTest::newRow("short numbers over a filled address")
        << true << "10.8.0.255" << QStringList{"10", "8", "0", "255"} << quint32(0x0A0800FF);
    QTest::newRow("undigited field keeps its number")
        << true << "10..." << QStringList{"10", "255", "255", "255"} << quint32(0x0AFFFFFF);
    QTest::newRow("leading zeros over a filled address")
        << true << "010.001.0.07" << QStringList{"10", "1", "0", "7"} << quint32(0x0A010007);
    // The first digit replaces the 255 and the second joins it: 1, 12, back to 1, then 17, which
    // is 0x11.
    QTest::newRow("backspace over a filled address")
        << true << "12\b7.0.0.1" << QStringList{"17", "0", "0", "1"} << quint32(0x11000001);
    // Going back costs a key press of its own: the first Backspace removes the 1, the second
    // returns to 192, the third makes it 19. The 3 then completes 193, or 0xC1.
    QTest::newRow("backspace into the field before")
        << true << "192.1\b\b\b3.0.0.1" << QStringList{"193", "0", "0", "1"} << quint32(0xC1000001);
}

void CIPAddressCtrlTests::typing()
{
    QFETCH(bool, filled);
    QFETCH(QString, keys);
    QFETCH(QStringList, fields);
    QFETCH(quint32, address);
    // As in the settings dialog: a button first, then Tab into the address.
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    // Created before the address control because Qt's default tab order follows creation. Tab from
    // the button therefore enters the first field, and Tab out of the control comes round to the
    // button.
    auto* button = new QPushButton(QStringLiteral("Configure"), &form);
    auto* addressCtrl = new CIPAddressCtrl(&form);
    layout->addWidget(button);
    layout->addWidget(addressCtrl);
    CIPAddressCtrl& control = *addressCtrl;
    if (filled)
        control.SetAddress(0xFFFFFFFF);
    form.resize(200, 60);
    form.show();
    // Focus is only given in an active window, so the focus check below would fail without this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), control.Field(0));
    // Takes no widget, since the control itself moves the focus from field to field while the keys
    // arrive.
    uitest::TypeIntoFocus(keys);
    // Leaving the control for Configure, as the user does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Compared after the focus has left the control, so the texts are the final ones: "07" typed
    // into the last field must read 7 here.
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        QCOMPARE(control.Field(i)->text(), fields[i]);
    std::uint32_t read = 0;
    control.GetAddress(read);
    QCOMPARE(read, address);
}

void CIPAddressCtrlTests::clearLeavesItBlank()
{
    CIPAddressCtrl control;
    control.SetAddress(0x0A4D00FF);
    control.ClearAddress();
    QVERIFY(control.IsBlank());
    // Starts at 1 so that the zero has to be written: a blank control returns a count of 0 but
    // still sets the address.
    std::uint32_t read = 1;
    QCOMPARE(control.GetAddress(read), 0);
    QCOMPARE(read, 0u);
}

PARVEX_UI_TEST(CIPAddressCtrlTests);
#include "IPAddressCtrlTests.moc"
