// The settings dialog against a stand-in for the main window's two settings: the opening
// ticks, Configure's outcome table, the message box, Enter and Esc.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/BroadcastPlan.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/VPNDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace
{
QStringList Fields(const CIPAddressCtrl* control)
{
    QStringList texts;
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        texts << control->Field(i)->text();
    return texts;
}

void SetFields(CIPAddressCtrl* control, const QStringList& texts)
{
    for (int i = 0; i < CIPAddressCtrl::FIELD_COUNT; ++i)
        control->Field(i)->setText(texts[i]);
}

QPushButton* Configure(const CVPNDlg& dialog)
{
    return dialog.Item<QPushButton>(IDOK);
}
} // namespace

class CVPNDlgTests : public QObject
{
    Q_OBJECT

private slots:
    void firstOpening();
    void openingTicksByMode_data();
    void openingTicksByMode();
    void configureOutcome_data();
    void configureOutcome();
    void enterRunsConfigure_data();
    void enterRunsConfigure();
    void escapeAndCloseChangeNothing_data();
    void escapeAndCloseChangeNothing();
};

void CVPNDlgTests::firstOpening()
{
    // The main window's values when the program has just started.
    CBroadcastPlan settings;
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(Fields(dialog.AddressCtrl()), (QStringList{"255", "255", "255", "255"}));
    QVERIFY(!dialog.CustomBroadcastCheck()->isChecked());
    QVERIFY(dialog.StandardBroadcastCheck()->isChecked());
    QCOMPARE(QApplication::focusWidget(), Configure(dialog));
    QVERIFY(!Configure(dialog)->isDefault());
    QCOMPARE(settings.GetCustomBroadcast(), 0xFFFFFFFFu);
    QCOMPARE(settings.GetBroadcastMode(), 2);
}

void CVPNDlgTests::openingTicksByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("standard");
    QTest::newRow("1 custom only") << 1 << true << false;
    QTest::newRow("2 standard only") << 2 << false << true;
    QTest::newRow("4 both") << 4 << true << true;
}

void CVPNDlgTests::openingTicksByMode()
{
    QFETCH(int, mode);
    QFETCH(bool, custom);
    QFETCH(bool, standard);
    CBroadcastPlan settings;
    settings.SetCustomBroadcast(0xC0A80AFF);
    settings.SetBroadcastMode(mode);
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QCOMPARE(dialog.CustomBroadcastCheck()->isChecked(), custom);
    QCOMPARE(dialog.StandardBroadcastCheck()->isChecked(), standard);
    QCOMPARE(Fields(dialog.AddressCtrl()), (QStringList{"192", "168", "10", "255"}));
}

void CVPNDlgTests::configureOutcome_data()
{
    QTest::addColumn<bool>("custom");
    QTest::addColumn<bool>("standard");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<int>("mode");
    QTest::addColumn<quint32>("address");
    QTest::addColumn<bool>("closes");

    const QStringList typed{"192", "168", "1", "255"};
    // Before each row the main window has 10.0.0.255 and mode 2.
    QTest::newRow("custom only takes the address")
        << true << false << typed << 1 << quint32(0xC0A801FF) << true;
    QTest::newRow("standard only drops the typed address")
        << false << true << typed << 2 << quint32(0x0A0000FF) << true;
    QTest::newRow("both give mode 4 and take the address")
        << true << true << typed << 4 << quint32(0xC0A801FF) << true;
    QTest::newRow("custom with a blank address sets 0.0.0.0")
        << true << false << QStringList{"", "", "", ""} << 1 << quint32(0) << true;
    QTest::newRow("blank fields of a partial address are 0")
        << true << true << QStringList{"172", "", "5", ""} << 4 << quint32(0xAC000500) << true;
    QTest::newRow("neither: message box, nothing changes")
        << false << false << typed << 2 << quint32(0x0A0000FF) << false;
}

void CVPNDlgTests::configureOutcome()
{
    QFETCH(bool, custom);
    QFETCH(bool, standard);
    QFETCH(QStringList, typed);
    QFETCH(int, mode);
    QFETCH(quint32, address);
    QFETCH(bool, closes);

    CBroadcastPlan settings;
    settings.SetCustomBroadcast(0x0A0000FF);
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.CustomBroadcastCheck()->setChecked(custom);
    dialog.StandardBroadcastCheck()->setChecked(standard);
    SetFields(dialog.AddressCtrl(), typed);

    QString boxText, boxTitle;
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons boxButtons;
    QWidget* boxParent = nullptr;
    int boxes = 0;
    const uitest::CModalWatch watch(
        [&](QWidget* modal)
        {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
            {
                modal->close();
                return;
            }
            ++boxes;
            boxText = box->text();
            boxTitle = box->windowTitle();
            boxIcon = box->icon();
            boxButtons = box->standardButtons();
            boxParent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        },
        &dialog);
    QTest::mouseClick(Configure(dialog), Qt::LeftButton);

    QCOMPARE(settings.GetBroadcastMode(), mode);
    QCOMPARE(settings.GetCustomBroadcast(), address);
    QCOMPARE(dialog.isVisible(), !closes);
    if (closes)
    {
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(boxes, 0);
        return;
    }
    QCOMPARE(boxes, 1);
    QCOMPARE(boxText, QString("Invalid Configuration - Must select at least one Broadcast method"));
    QCOMPARE(boxIcon, QMessageBox::Warning);
    QCOMPARE(boxButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(boxTitle, QApplication::applicationName());
    QCOMPARE(boxParent, &dialog);
    // Still open, as the user left it.
    QVERIFY(!dialog.CustomBroadcastCheck()->isChecked());
    QVERIFY(!dialog.StandardBroadcastCheck()->isChecked());
    QCOMPARE(Fields(dialog.AddressCtrl()), typed);
}

void CVPNDlgTests::enterRunsConfigure_data()
{
    QTest::addColumn<int>("focusId");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter on the custom check box")
        << IDC_CUSTOM_BROADCAST_CHECK << int(Qt::Key_Return);
    QTest::newRow("Enter on the standard check box")
        << IDC_STANDARD_BROADCAST_CHECK << int(Qt::Key_Return);
    QTest::newRow("keypad Enter in the address") << IDC_VPN_ADDRESS << int(Qt::Key_Enter);
    QTest::newRow("Enter on Configure") << IDOK << int(Qt::Key_Return);
}

void CVPNDlgTests::enterRunsConfigure()
{
    QFETCH(int, focusId);
    QFETCH(int, key);
    CBroadcastPlan settings;
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.CustomBroadcastCheck()->setChecked(true);
    SetFields(dialog.AddressCtrl(), {"10", "77", "0", "255"});
    dialog.GetDlgItem(focusId)->setFocus();
    QCOMPARE(uitest::ControlIdOf(QApplication::focusWidget()), focusId);

    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(settings.GetCustomBroadcast(), 0x0A4D00FFu);
    QCOMPARE(settings.GetBroadcastMode(), 4);
}

void CVPNDlgTests::escapeAndCloseChangeNothing_data()
{
    QTest::addColumn<int>("focusId");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Esc on a check box") << IDC_CUSTOM_BROADCAST_CHECK << false;
    QTest::newRow("Esc in the address") << IDC_VPN_ADDRESS << false;
    QTest::newRow("Esc on Configure") << IDOK << false;
    QTest::newRow("the close box") << IDOK << true;
}

void CVPNDlgTests::escapeAndCloseChangeNothing()
{
    QFETCH(int, focusId);
    QFETCH(bool, closeBox);
    CBroadcastPlan settings;
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Change everything first.
    dialog.CustomBroadcastCheck()->setChecked(true);
    dialog.StandardBroadcastCheck()->setChecked(false);
    SetFields(dialog.AddressCtrl(), {"1", "2", "3", "4"});
    dialog.GetDlgItem(focusId)->setFocus();

    if (closeBox)
        QVERIFY(dialog.close());
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settings.GetCustomBroadcast(), 0xFFFFFFFFu);
    QCOMPARE(settings.GetBroadcastMode(), 2);
}

PARVEX_UI_TEST(CVPNDlgTests);
#include "VPNDlgTests.moc"
