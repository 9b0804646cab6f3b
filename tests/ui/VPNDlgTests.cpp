// The settings dialog against a stand-in for the main window's two settings: the opening ticks
// and Configure's outcomes from the shared settings table, the message box, and the close box.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/ResourceIds.h"
#include "search/BroadcastPlan.h"
#include "support/SettingsRows.h"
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

QStringList FieldsOf(const char* const (&fields)[4])
{
    QStringList texts;
    for (const char* field : fields)
        texts << QString::fromLatin1(field);
    return texts;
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
    void closeBoxChangesNothing();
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
    uitest::AddNamedRows(settingsrows::OPENING_ROWS);
}

void CVPNDlgTests::openingTicksByMode()
{
    QFETCH(int, row);
    const settingsrows::OpeningRow& opening = settingsrows::OPENING_ROWS[row];
    CBroadcastPlan settings = settingsrows::PlanOf(opening);
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QCOMPARE(dialog.CustomBroadcastCheck()->isChecked(), opening.bCustom);
    QCOMPARE(dialog.StandardBroadcastCheck()->isChecked(), opening.bStandard);
    QCOMPARE(Fields(dialog.AddressCtrl()), FieldsOf(opening.fields));
}

void CVPNDlgTests::configureOutcome_data()
{
    uitest::AddNamedRows(settingsrows::CONFIGURE_ROWS);
}

void CVPNDlgTests::configureOutcome()
{
    QFETCH(int, row);
    const settingsrows::ConfigureRow& configure = settingsrows::CONFIGURE_ROWS[row];
    const bool custom = configure.bCustom, standard = configure.bStandard;
    const QStringList typed = FieldsOf(configure.fields);
    const bool closes = configure.bAccepted;

    // The order of the writes is the window model's; the dialog shows what it leaves.
    CBroadcastPlan settings = settingsrows::StartPlan();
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

    QCOMPARE(settings.GetBroadcastMode(), configure.nMode);
    QCOMPARE(settings.GetCustomBroadcast(), configure.dwAddress);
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

// Enter and Esc in this dialog are rows of the shared key table (DesktopKeysTests).
void CVPNDlgTests::closeBoxChangesNothing()
{
    CBroadcastPlan settings;
    CVPNDlg dialog(&settings, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Change everything first.
    dialog.CustomBroadcastCheck()->setChecked(true);
    dialog.StandardBroadcastCheck()->setChecked(false);
    SetFields(dialog.AddressCtrl(), {"1", "2", "3", "4"});

    QVERIFY(dialog.close());

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settings.GetCustomBroadcast(), 0xFFFFFFFFu);
    QCOMPARE(settings.GetBroadcastMode(), 2);
}

PARVEX_UI_TEST(CVPNDlgTests);
#include "VPNDlgTests.moc"
