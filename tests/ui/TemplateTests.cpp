// The dialog templates as built on screen: every control's identifier, kind, text, place
// and size (from dialog units of the dialog font), the dialogs' captions, sizes and menus,
// and the tab order.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/MinimisedIcon.h"
#include "model/ResourceIds.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/DialogUnits.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ParvexIcon.h"
#include "ui/qt/TemplateDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{
// The controls as the dialogs are meant to look, written out again here (not read from the
// templates) so that a wrong number in a template shows up.
struct ExpectedControl
{
    const char* name;
    int dialog;
    int id;
    const char* kind;
    const char* text;
    int left, top, width, height;
    bool tabStop;
    const char* note; // "ro" read-only edit, "left"/"center"/"right" static text, "default"
};

constexpr int MAIN = IDD_PARVEX_DIALOG;
constexpr int ABOUT = IDD_ABOUTBOX;
constexpr int VPN = IDD_VPN_DIALOG;

const ExpectedControl EXPECTED[] = {
    {"main 1 device list", MAIN, 1000, "listbox", "", 20, 39, 214, 267, true, ""},
    {"main 2 serial number", MAIN, 1002, "edit", "", 349, 82, 101, 14, true, "ro"},
    {"main 3 execute", MAIN, 1003, "button", "Execute", 400, 251, 50, 16, true, ""},
    {"main 4 group box", MAIN, -1, "group", "", 271, 38, 200, 239, false, ""},
    {"main 5 search button", MAIN, 1004, "button", "Stop Search", 303, 319, 54, 14, true, ""},
    {"main 6 status line", MAIN, 1005, "edit", "", 50, 319, 200, 14, true, "ro"},
    {"main 7 list label", MAIN, -1, "static", "Device List:   Double-Click to Open in Browser", 42,
     14, 155, 8, false, "center"},
    {"main 8 serial label", MAIN, -1, "static", "Serial Number", 291, 85, 53, 8, false, "right"},
    {"main 9 ip address", MAIN, 1007, "edit", "", 349, 118, 101, 14, true, "ro"},
    {"main 10 device type", MAIN, 1008, "edit", "", 349, 46, 101, 14, true, "ro"},
    {"main 11 mac address", MAIN, 1010, "edit", "", 349, 226, 101, 14, true, "ro"},
    {"main 12 mac label", MAIN, -1, "static", "MAC Address", 291, 229, 53, 8, false, "right"},
    {"main 13 ip label", MAIN, -1, "static", "IP Address", 291, 121, 53, 8, false, "right"},
    {"main 14 type label", MAIN, -1, "static", "Type of Device", 291, 49, 53, 8, false, "right"},
    {"main 15 reset button", MAIN, 1009, "button", "Reset Device", 388, 290, 62, 14, true, ""},
    {"main 16 details caption", MAIN, 1012, "static", "Selected Device: ", 271, 23, 195, 8, false,
     "center"},
    {"main 17 subnet mask", MAIN, 1011, "edit", "", 349, 154, 101, 14, true, "ro"},
    {"main 18 mask label", MAIN, -1, "static", "Subnet Mask", 291, 157, 53, 8, false, "right"},
    {"main 19 gateway", MAIN, 1013, "edit", "", 349, 190, 101, 14, true, "ro"},
    {"main 20 gateway label", MAIN, -1, "static", "Default Gateway", 283, 193, 61, 8, false,
     "right"},
    {"main 21 status label", MAIN, -1, "static", "STATUS", 22, 322, 26, 11, false, "left"},
    {"main 22 advanced", MAIN, 1014, "button", "Advanced (VPN)...", 379, 319, 71, 14, true, ""},
    {"main 23 new window", MAIN, 1018, "check", "Open in a new window (Internet Explorer only)", 39,
     26, 163, 10, true, ""},
    {"main 24 mac edit", MAIN, 1015, "edit", "", 308, 290, 78, 14, true, ""},
    {"main 25 mac label", MAIN, -1, "static", "MAC", 289, 295, 15, 8, false, "right"},
    {"main 26 actions", MAIN, 1019, "dropdown", "", 297, 253, 96, 43, true, ""},
    {"about 1 icon", ABOUT, -1, "icon", "", 11, 17, 20, 20, false, ""},
    {"about 2 version", ABOUT, -1, "static", "Kelvo Version 1.2.2.2", 40, 10, 119, 8, false,
     "left"},
    {"about 3 ok", ABOUT, 1, "button", "OK", 178, 7, 50, 16, true, "default"},
    {"vpn 1 configure", VPN, 1, "button", "Configure", 227, 49, 54, 14, true, ""},
    {"vpn 2 address", VPN, 1015, "ipaddress", "", 183, 16, 100, 15, true, ""},
    {"vpn 3 custom", VPN, 1016, "check", "Send Custom Broadcast Address", 22, 36, 145, 10, true,
     ""},
    {"vpn 4 address label", VPN, -1, "static", "Custom Broadcast Address (ex. 192.168.1.255)", 23,
     20, 156, 8, false, "left"},
    {"vpn 5 standard", VPN, 1017, "check", "Send Standard Broadcast Address", 21, 52, 146, 10, true,
     ""},
};

const model::DialogTemplate& TemplateOf(int dialog)
{
    switch (dialog)
    {
    case ABOUT:
        return model::AboutDialogTemplate();
    case VPN:
        return model::VPNDialogTemplate();
    default:
        return model::MainDialogTemplate();
    }
}

// Dialog units measured afresh from the dialog's font: an average letter width over A-Z and
// a-z, a quarter of it per horizontal unit, the line height over eight per vertical unit.
QRect ExpectedPixels(const QFont& font, int left, int top, int width, int height)
{
    const QFontMetrics metrics(font);
    const double letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int averageWidth = qRound(letters / 52.0);
    const int lineHeight = metrics.height();
    const auto x = [&](int units) { return qRound(units * averageWidth / 4.0); };
    const auto y = [&](int units) { return qRound(units * lineHeight / 8.0); };
    return QRect(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
}

QString KindOf(const QWidget* widget)
{
    if (qobject_cast<const QListWidget*>(widget))
        return "listbox";
    if (qobject_cast<const QLineEdit*>(widget))
        return "edit";
    if (qobject_cast<const QPushButton*>(widget))
        return "button";
    if (qobject_cast<const QGroupBox*>(widget))
        return "group";
    if (qobject_cast<const QCheckBox*>(widget))
        return "check";
    if (qobject_cast<const QComboBox*>(widget))
        return "dropdown";
    if (qobject_cast<const CIPAddressCtrl*>(widget))
        return "ipaddress";
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->pixmap().isNull() ? "static" : "icon";
    return "unknown";
}

QString TextOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return {};
}

} // namespace

class CTemplateTests : public QObject
{
    Q_OBJECT

private slots:
    void controlMatchesTemplate_data();
    void controlMatchesTemplate();
    void templatesHoldNothingElse();
    void dialogFrame_data();
    void dialogFrame();
    void mainMenu();
    void tabOrderFollowsTemplate_data();
    void tabOrderFollowsTemplate();
    void dialogUnitsToPixels_data();
    void dialogUnitsToPixels();
    void dialogFontIsEightPointSans();
    void minimisedIconPosition_data();
    void minimisedIconPosition();
    void iconIsOurOwn32();
    void iconIsDrawnForTheScaling_data();
    void iconIsDrawnForTheScaling();
};

void CTemplateTests::controlMatchesTemplate_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < static_cast<int>(std::size(EXPECTED)); ++i)
        QTest::newRow(EXPECTED[i].name) << i;
}

void CTemplateTests::controlMatchesTemplate()
{
    QFETCH(int, row);
    const ExpectedControl& expected = EXPECTED[row];
    CTemplateDialog dialog(TemplateOf(expected.dialog));

    // Its place in template order: the row's position among the rows of its dialog.
    std::size_t index = 0;
    for (int i = 0; i < row; ++i)
        index += EXPECTED[i].dialog == expected.dialog ? 1 : 0;
    QVERIFY(index < dialog.ControlCount());
    QWidget* control = dialog.ControlAt(index);

    QCOMPARE(dialog.Template().controls[index].nId, expected.id);
    QCOMPARE(control->property("controlId").toInt(), expected.id);
    if (expected.id != IDC_STATIC)
        QCOMPARE(dialog.GetDlgItem(expected.id), control);
    QCOMPARE(KindOf(control), QString::fromLatin1(expected.kind));
    QCOMPARE(TextOf(control), QString::fromLatin1(expected.text));
    QCOMPARE(control->parentWidget(), dialog.ClientArea());

    const QRect pixels =
        ExpectedPixels(dialog.font(), expected.left, expected.top, expected.width, expected.height);
    const QString kind = QString::fromLatin1(expected.kind);
    if (kind == "icon")
    {
        // An icon control takes the icon's own size at the template's corner.
        QCOMPARE(control->geometry(), QRect(pixels.topLeft(), QSize(32, 32)));
    }
    else if (kind == "dropdown")
    {
        // The template's height counts the opened list; the closed box is one line high.
        QCOMPARE(control->pos(), pixels.topLeft());
        QCOMPARE(control->width(), pixels.width());
        QVERIFY(control->height() < pixels.height());
        QVERIFY(control->height() >= control->fontMetrics().height());
    }
    else
    {
        QCOMPARE(control->geometry(), pixels);
    }

    const bool tabStop =
        (control->focusPolicy() & Qt::TabFocus) ||
        (control->focusProxy() && (control->focusProxy()->focusPolicy() & Qt::TabFocus));
    QCOMPARE(tabStop, expected.tabStop);

    const QString note = QString::fromLatin1(expected.note);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
    {
        QCOMPARE(edit->isReadOnly(), note == "ro");
        QVERIFY(edit->hasFrame());
    }
    if (auto* label = qobject_cast<QLabel*>(control); label && kind == "static")
    {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
        const Qt::Alignment wanted = note == "center"  ? Qt::AlignHCenter
                                     : note == "right" ? Qt::AlignRight
                                                       : Qt::AlignLeft;
        QCOMPARE(horizontal, wanted);
    }
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->isDefault(), note == "default");
    if (auto* list = qobject_cast<QListWidget*>(control))
    {
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!list->isSortingEnabled());
        QCOMPARE(list->count(), 0);
    }
    if (auto* combo = qobject_cast<QComboBox*>(control))
        QVERIFY(!combo->isEditable());
}

void CTemplateTests::templatesHoldNothingElse()
{
    int main = 0, about = 0, vpn = 0;
    for (const ExpectedControl& expected : EXPECTED)
    {
        main += expected.dialog == MAIN;
        about += expected.dialog == ABOUT;
        vpn += expected.dialog == VPN;
    }
    QCOMPARE(static_cast<int>(model::MainDialogTemplate().controls.size()), main);
    QCOMPARE(static_cast<int>(model::AboutDialogTemplate().controls.size()), about);
    QCOMPARE(static_cast<int>(model::VPNDialogTemplate().controls.size()), vpn);
    QCOMPARE(main, 26);
}

void CTemplateTests::dialogFrame_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("minimise");
    QTest::addColumn<bool>("ownWindow");
    QTest::newRow("main window 102")
        << MAIN << "Tessaron Encoder Search Utility for Windows" << 491 << 340 << true << true;
    QTest::newRow("about box 100") << ABOUT << "About Kelvo" << 235 << 55 << false << false;
    QTest::newRow("settings 129") << VPN << "Advanced Search and VPN Settings" << 297 << 78 << false
                                  << false;
}

void CTemplateTests::dialogFrame()
{
    QFETCH(int, dialog);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, minimise);
    QFETCH(bool, ownWindow);

    CTemplateDialog window(TemplateOf(dialog));
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.ClientArea()->size(),
             ExpectedPixels(window.font(), 0, 0, width, height).size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Fixed size: the user cannot resize it, and there is no maximise button.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.size(), window.minimumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint), minimise);
    QCOMPARE((flags & Qt::WindowType_Mask) == Qt::Window, ownWindow);
    QVERIFY(window.ClientArea()->geometry().bottom() <= window.rect().bottom());
}

void CTemplateTests::mainMenu()
{
    CTemplateDialog window(model::MainDialogTemplate());
    QMenuBar* bar = window.MenuBar();
    QVERIFY(bar);
    const QList<QAction*> popups = bar->actions();
    QCOMPARE(popups.size(), 2);
    QCOMPARE(popups[0]->text(), QString("Settings"));
    QCOMPARE(popups[1]->text(), QString("Help"));
    const QList<QAction*> settings = popups[0]->menu()->actions();
    const QList<QAction*> help = popups[1]->menu()->actions();
    QCOMPARE(settings.size(), 1);
    QCOMPARE(help.size(), 1);
    QCOMPARE(settings[0]->text(), QString("Advanced (VPN)..."));
    QCOMPARE(help[0]->text(), QString("About"));
    QCOMPARE(window.MenuAction(ID_SETTINGS_ADVANCED), settings[0]);
    QCOMPARE(window.MenuAction(ID_HELP_ABOUT), help[0]);
    QCOMPARE(ID_SETTINGS_ADVANCED, 32774);
    QCOMPARE(ID_HELP_ABOUT, 32772);
    // The menu sits above the area the template measures.
    QVERIFY(CTemplateDialog(model::AboutDialogTemplate()).MenuBar() == nullptr);
}

void CTemplateTests::tabOrderFollowsTemplate_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("main window") << MAIN
                                 << QList<int>{1000, 1002, 1003, 1004, 1005, 1007, 1008, 1010,
                                               1009, 1011, 1013, 1014, 1018, 1015, 1019, 1000};
    QTest::newRow("settings: Configure first, the address is one stop")
        << VPN << QList<int>{1, 1015, 1016, 1017, 1};
    QTest::newRow("about box") << ABOUT << QList<int>{1, 1};
}

void CTemplateTests::tabOrderFollowsTemplate()
{
    QFETCH(int, dialog);
    QFETCH(QList<int>, order);

    CTemplateDialog window(TemplateOf(dialog));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The first tab stop has the focus when the dialog opens.
    QCOMPARE(uitest::ControlIdOf(QApplication::focusWidget()), order.first());
    QList<int> visited{uitest::ControlIdOf(QApplication::focusWidget())};
    for (int i = 1; i < order.size(); ++i)
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << uitest::ControlIdOf(QApplication::focusWidget());
    }
    QCOMPARE(visited, order);
}

void CTemplateTests::dialogUnitsToPixels_data()
{
    QTest::addColumn<int>("baseX");
    QTest::addColumn<int>("baseY");
    QTest::addColumn<QRect>("units");
    QTest::addColumn<QRect>("pixels");
    // Worked by hand: x * baseX / 4 and y * baseY / 8, each edge rounded to the nearest pixel.
    QTest::newRow("list box at 6x13: 63.375 -> 63, 497.25 -> 497")
        << 6 << 13 << QRect(20, 39, 214, 267) << QRect(30, 63, 321, 434);
    QTest::newRow("status label at 6x13: 523.25 -> 523, 541.125 -> 541")
        << 6 << 13 << QRect(22, 322, 26, 11) << QRect(33, 523, 39, 18);
    QTest::newRow("edges are rounded, not sizes: 1.5 -> 2 and 3 - 2 = 1 wide")
        << 6 << 13 << QRect(1, 4, 1, 4) << QRect(2, 7, 1, 6);
    QTest::newRow("main client at 7x15: 859.25 -> 859, 637.5 -> 638")
        << 7 << 15 << QRect(0, 0, 491, 340) << QRect(0, 0, 859, 638);
    QTest::newRow("serial number at 7x15: 610.75 -> 611, 787.5 -> 788")
        << 7 << 15 << QRect(349, 82, 101, 14) << QRect(611, 154, 177, 26);
}

void CTemplateTests::dialogUnitsToPixels()
{
    QFETCH(int, baseX);
    QFETCH(int, baseY);
    QFETCH(QRect, units);
    QFETCH(QRect, pixels);
    const CDialogUnits dlu(baseX, baseY);
    QCOMPARE(dlu.ToPixels(units.x(), units.y(), units.width(), units.height()), pixels);
}

void CTemplateTests::dialogFontIsEightPointSans()
{
    const QFont font = CDialogUnits::DialogFont();
    QCOMPARE(font.pointSize(), 8);
    QCOMPARE(font.styleHint(), QFont::SansSerif);
    CTemplateDialog window(model::VPNDialogTemplate());
    QCOMPARE(window.font().pointSize(), 8);
    QCOMPARE(window.GetDlgItem(IDC_CUSTOM_BROADCAST_CHECK)->font().pointSize(), 8);
    // The units come from that font: a sane average width and line height for 8 points.
    QVERIFY(window.Units().BaseX() >= 4 && window.Units().BaseX() <= 9);
    QVERIFY(window.Units().BaseY() >= 9 && window.Units().BaseY() <= 18);
}

void CTemplateTests::minimisedIconPosition_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("36 wide: (36 - 32 + 1) / 2 = 2") << QSize(36, 36) << QPoint(2, 2);
    QTest::newRow("30 wide: (30 - 32 + 1) / 2 = 0, toward zero") << QSize(30, 30) << QPoint(0, 0);
    QTest::newRow("37 x 20: 3 and -5 toward zero") << QSize(37, 20) << QPoint(3, -5);
    QTest::newRow("exactly the icon") << QSize(32, 32) << QPoint(0, 0);
}

void CTemplateTests::minimisedIconPosition()
{
    QFETCH(QSize, client);
    QFETCH(QPoint, position);
    const QPoint drawn(model::MinimisedIconOffset(client.width(), 32),
                       model::MinimisedIconOffset(client.height(), 32));
    QCOMPARE(drawn, position);
}

void CTemplateTests::iconIsOurOwn32()
{
    const QPixmap icon = ParvexIconPixmap();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    CAboutDlg about;
    QVERIFY(!about.windowIcon().isNull());
    auto* picture = qobject_cast<QLabel*>(about.ControlAt(0));
    QVERIFY(picture);
    QCOMPARE(picture->pixmap().toImage(), icon.toImage());
}

void CTemplateTests::iconIsDrawnForTheScaling_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("drawing"); // the drawing it is, when one has that size
    QTest::newRow("100 %") << qreal(1.0) << 32 << ":/parvex/parvex.png";
    QTest::newRow("125 %, from the 48-pixel drawing") << qreal(1.25) << 40 << "";
    QTest::newRow("150 %") << qreal(1.5) << 48 << ":/parvex/icons/parvex-48.png";
    QTest::newRow("200 %") << qreal(2.0) << 64 << ":/parvex/icons/parvex-64.png";
    QTest::newRow("400 %") << qreal(4.0) << 128 << ":/parvex/icons/parvex-128.png";
}

void CTemplateTests::iconIsDrawnForTheScaling()
{
    QFETCH(qreal, ratio);
    QFETCH(int, pixels);
    QFETCH(QString, drawing);
    const QPixmap icon = ParvexIconPixmap(ratio);
    QCOMPARE(icon.size(), QSize(pixels, pixels));
    QCOMPARE(icon.deviceIndependentSize(), QSizeF(32, 32));
    if (!drawing.isEmpty())
    {
        QImage drawn = QImage(drawing).convertToFormat(icon.toImage().format());
        drawn.setDevicePixelRatio(ratio);
        QCOMPARE(icon.toImage(), drawn);
    }
    // A desktop picks its own sizes from the window's icon.
    const QList<QSize> sizes = ParvexIcon().availableSizes();
    for (const int size : {16, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
}

PARVEX_UI_TEST(CTemplateTests);
#include "TemplateTests.moc"
