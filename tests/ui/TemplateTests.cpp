// The dialog templates as built on screen, against the window model's table: every control's
// identifier, kind, text, place and size (from dialog units of the dialog font), the dialogs'
// captions, sizes and menus, and the tab order. The model's test holds the written-out copy.

#include "UiTestHelpers.h"
#include "UiTestRegistry.h"

#include "model/MinimisedIcon.h"
#include "model/ResourceIds.h"
#include "support/ControlKindNames.h"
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
constexpr int MAIN = IDD_PARVEX_DIALOG;
constexpr int ABOUT = IDD_ABOUTBOX;
constexpr int VPN = IDD_VPN_DIALOG;
constexpr int DIALOGS[] = {MAIN, ABOUT, VPN};

// The data of a test played on each dialog: one row per dialog, named with its resource id.
void AddDialogRows()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("main window 102") << MAIN;
    QTest::newRow("about box 100") << ABOUT;
    QTest::newRow("settings 129") << VPN;
}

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

} // namespace

class CTemplateTests : public QObject
{
    Q_OBJECT

private slots:
    void controlMatchesTemplate_data();
    void controlMatchesTemplate();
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
    QTest::addColumn<int>("dialog");
    QTest::addColumn<int>("index");
    for (const int dialog : DIALOGS)
    {
        const model::DialogTemplate& dialogTemplate = TemplateOf(dialog);
        for (int i = 0; i < static_cast<int>(dialogTemplate.controls.size()); ++i)
            QTest::addRow("dialog %d control %d id %d", dialog, i + 1,
                          dialogTemplate.controls[i].nId)
                << dialog << i;
    }
}

void CTemplateTests::controlMatchesTemplate()
{
    QFETCH(int, dialog);
    QFETCH(int, index);
    const model::ControlTemplate& expected = TemplateOf(dialog).controls[index];
    CTemplateDialog window(TemplateOf(dialog));
    QCOMPARE(window.ControlCount(), TemplateOf(dialog).controls.size());
    QWidget* control = window.ControlAt(index);

    QCOMPARE(control->property("controlId").toInt(), expected.nId);
    if (expected.nId != IDC_STATIC)
        QCOMPARE(window.GetDlgItem(expected.nId), control);
    const QString kind = ControlKindName(expected.kind);
    QCOMPARE(KindOf(control), kind);
    QCOMPARE(uitest::ControlText(control),
             QString::fromLatin1(expected.pszText ? expected.pszText : ""));
    QCOMPARE(control->parentWidget(), window.ClientArea());

    const QRect pixels =
        window.Units().ToPixels(expected.nLeft, expected.nTop, expected.nWidth, expected.nHeight);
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
    QCOMPARE(tabStop, Has(expected.notes, model::ControlNote::TabStop));

    if (auto* edit = qobject_cast<QLineEdit*>(control))
    {
        QCOMPARE(edit->isReadOnly(), Has(expected.notes, model::ControlNote::ReadOnly));
        QVERIFY(edit->hasFrame());
    }
    if (auto* label = qobject_cast<QLabel*>(control); label && kind == "static")
    {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        const Qt::Alignment horizontal = label->alignment() & Qt::AlignHorizontal_Mask;
        const Qt::Alignment wanted =
            Has(expected.notes, model::ControlNote::TextCentred) ? Qt::AlignHCenter
            : Has(expected.notes, model::ControlNote::TextRight) ? Qt::AlignRight
                                                                 : Qt::AlignLeft;
        QCOMPARE(horizontal, wanted);
    }
    if (auto* button = qobject_cast<QPushButton*>(control))
        QCOMPARE(button->isDefault(), expected.kind == model::ControlKind::DefPushButton);
    if (auto* list = qobject_cast<QListWidget*>(control))
    {
        QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(!list->isSortingEnabled());
        QCOMPARE(list->count(), 0);
    }
    if (auto* combo = qobject_cast<QComboBox*>(control))
        QVERIFY(!combo->isEditable());
}

void CTemplateTests::dialogFrame_data()
{
    AddDialogRows();
}

void CTemplateTests::dialogFrame()
{
    QFETCH(int, dialog);
    const model::DialogTemplate& expected = TemplateOf(dialog);

    CTemplateDialog window(expected);
    QCOMPARE(window.windowTitle(), QString::fromLatin1(expected.pszCaption));
    QCOMPARE(window.ClientArea()->size(),
             window.Units().ToPixels(0, 0, expected.nWidth, expected.nHeight).size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Fixed size: the user cannot resize it, and there is no maximise button.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.size(), window.minimumSize());
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QCOMPARE(bool(flags & Qt::WindowMinimizeButtonHint),
             Has(expected.notes, model::DialogNote::MinimiseButton));
    QCOMPARE((flags & Qt::WindowType_Mask) == Qt::Window,
             Has(expected.notes, model::DialogNote::TaskBarWindow));
    QVERIFY(window.ClientArea()->geometry().bottom() <= window.rect().bottom());
}

void CTemplateTests::mainMenu()
{
    CTemplateDialog window(model::MainDialogTemplate());
    QMenuBar* bar = window.MenuBar();
    QVERIFY(bar);
    // The model's menu table, its items grouped under their popups in the order given.
    QStringList popups;
    QList<QStringList> items;
    for (const model::MenuItemTemplate& item : model::MainDialogTemplate().menu)
    {
        if (popups.isEmpty() || popups.last() != item.pszPopup)
        {
            popups << item.pszPopup;
            items << QStringList{};
        }
        items.last() << item.pszItem;
    }
    QStringList shownPopups;
    QList<QStringList> shownItems;
    for (QAction* popup : bar->actions())
    {
        shownPopups << popup->text();
        shownItems << QStringList{};
        for (QAction* item : popup->menu()->actions())
            shownItems.last() << item->text();
    }
    QCOMPARE(shownPopups, popups);
    QCOMPARE(shownItems, items);
    for (const model::MenuItemTemplate& item : model::MainDialogTemplate().menu)
    {
        QVERIFY(window.MenuAction(item.nCommand));
        QCOMPARE(window.MenuAction(item.nCommand)->text(), QString::fromLatin1(item.pszItem));
    }
    // The menu sits above the area the template measures.
    QVERIFY(CTemplateDialog(model::AboutDialogTemplate()).MenuBar() == nullptr);
}

void CTemplateTests::tabOrderFollowsTemplate_data()
{
    AddDialogRows();
}

void CTemplateTests::tabOrderFollowsTemplate()
{
    QFETCH(int, dialog);
    // The template's tab stops in its order, and round to the first again; in the settings
    // dialog Configure comes first and the address control is one stop.
    QList<int> order;
    for (const model::ControlTemplate& control : TemplateOf(dialog).controls)
        if (Has(control.notes, model::ControlNote::TabStop))
            order << control.nId;
    QVERIFY(!order.isEmpty());
    order << order.first();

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
    // The units come from that font, measured afresh here: an average letter width over A-Z and
    // a-z, halved with rounding, and the line height; and sane for 8 points.
    const QFontMetrics metrics(window.font());
    const double letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    QCOMPARE(window.Units().BaseX(), qRound(letters / 52.0));
    QCOMPARE(window.Units().BaseY(), metrics.height());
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
