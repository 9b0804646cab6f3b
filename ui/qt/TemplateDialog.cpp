/*
 * Builds a fixed-size Qt dialog from a model template: the constructor converts dialog units to
 * pixels, makes one widget per template control and adds a menu bar if the template has a menu.
 * Widget i in m_Controls belongs to control i of the template, and lookup by id rests on that
 * pairing. The first showing runs the initialisation hook, places the focus, then sizes and
 * possibly centres the window. Buttons, menu items and keys end in OnOK, OnCancel and OnCommand,
 * with the model deciding what Enter, Escape and F1 mean.
 */
#include "ui/qt/TemplateDialog.h"

#include "model/ControlNames.h"
#include "model/KeyRules.h"
#include "model/ResourceIds.h"
#include "ui/qt/IPAddressCtrl.h"
#include "ui/qt/ListBox.h"
#include "ui/qt/ParvexIcon.h"
#include "ui/qt/ProgramHelp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace
{
Qt::Alignment StaticAlignment(model::ControlNote style)
{
    // Centred wins if both notes are set. Each case adds AlignTop because QLabel centres its text
    // vertically by default.
    if (Has(style, model::ControlNote::TextCentred))
        return Qt::AlignHCenter | Qt::AlignTop;
    if (Has(style, model::ControlNote::TextRight))
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

model::PressedKey PressedKeyOf(const QKeyEvent* event)
{
    switch (event->key())
    {
    // Qt gives the main Enter key and the keypad's separate codes; both count as Return.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return model::PressedKey::Return;
    case Qt::Key_Escape:
        return model::PressedKey::Escape;
    case Qt::Key_F1:
        return model::PressedKey::F1;
    default:
        return model::PressedKey::Other;
    }
}

model::KeyModifiers ModifiersOf(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    // Other flags are dropped, so the keypad's Enter, which Qt marks with a keypad modifier,
    // counts as unmodified.
    return {held.testFlag(Qt::ShiftModifier), held.testFlag(Qt::ControlModifier),
            held.testFlag(Qt::AltModifier)};
}

// Tells a screen reader what a sighted user reads beside a control that has no text of its
// own; buttons and check boxes are named by their texts already.
void NameForScreenReaders(QWidget* widget, const std::string& name)
{
    if (name.empty())
        return;
    const QString text = QString::fromLatin1(name.c_str());
    if (auto* address = qobject_cast<CIPAddressCtrl*>(widget))
    {
        address->SetAccessibleName(text);
        return;
    }
    widget->setAccessibleName(text);
    // The opened list of a drop-down is a window of its own and needs the name too.
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->view()->setAccessibleName(text);
}
} // namespace

CTemplateDialog::CTemplateDialog(const model::DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), m_Template(dialogTemplate), m_Units(1, 1)
{
    // CustomizeWindowHint turns off the default title bar hints, so only the buttons named here
    // appear and the fixed-size window gets no maximise button.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    flags |= Has(m_Template.notes, model::DialogNote::TaskBarWindow) ? Qt::Window : Qt::Dialog;
    if (Has(m_Template.notes, model::DialogNote::MinimiseButton))
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromLatin1(m_Template.pszCaption));

    setFont(CDialogUnits::DialogFont());
    // The units are measured from the dialog font, so this must follow setFont and come before any
    // ToPixels call; the 1, 1 of the initialiser list holds only until here.
    m_Units = CDialogUnits::FromFont(font());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Fixed size: the layout pins the dialog to the client area (plus the menu bar).
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (!m_Template.menu.empty())
    {
        m_pMenuBar = new QMenuBar(this);
        // The menu belongs to this window, never to a desktop-wide menu bar.
        m_pMenuBar->setNativeMenuBar(false);
        layout->setMenuBar(m_pMenuBar);
        CreateMenu();
    }
    // Controls are placed relative to this widget, not to the dialog, so the menu bar's height
    // does not shift them.
    m_pClient = new QWidget(this);
    m_pClient->setFixedSize(m_Units.ToPixels(0, 0, m_Template.nWidth, m_Template.nHeight).size());
    layout->addWidget(m_pClient);

    m_Controls.reserve(m_Template.controls.size());
    // Every template entry gets exactly one widget, in the same order. GetDlgItem pairs the two
    // lists by index, so skipping or inserting a widget here would make it return the wrong
    // control.
    for (std::size_t i = 0; i < m_Template.controls.size(); ++i)
    {
        m_Controls.push_back(CreateControl(m_Template.controls[i]));
        if (!qobject_cast<QAbstractButton*>(m_Controls.back()) &&
            !qobject_cast<QLabel*>(m_Controls.back()))
            NameForScreenReaders(m_Controls.back(),
                                 model::ControlName(m_Template, m_Template.controls[i]));
    }
    // A group box only frames its neighbours: it must neither hide them nor take their clicks.
    for (QWidget* control : m_Controls)
    {
        if (qobject_cast<QGroupBox*>(control))
            control->lower();
    }
}

// Each case makes a child of m_pClient, which owns it; geometry, focus policy and id are then set
// in common. A new control kind needs a case that sets widget, since the code after the switch
// uses it unchecked.
QWidget* CTemplateDialog::CreateControl(const model::ControlTemplate& control)
{
    const QRect geometry =
        m_Units.ToPixels(control.nLeft, control.nTop, control.nWidth, control.nHeight);
    const QString text = control.pszText ? QString::fromLatin1(control.pszText) : QString();
    QWidget* widget = nullptr;

    switch (control.kind)
    {
    case model::ControlKind::ListBox:
    {
        auto* list = new CListBox(m_pClient);
        list->setSortingEnabled(false);
        list->setUniformItemSizes(true);
        // Lines are added one event-loop pass at a time; a single-pass layout would walk
        // every line again on each pass, batches only walk the new ones.
        list->setLayoutMode(QListView::Batched);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Has(control.notes, model::ControlNote::VerticalScrollBar)
                                             ? Qt::ScrollBarAsNeeded
                                             : Qt::ScrollBarAlwaysOff);
        widget = list;
        break;
    }
    case model::ControlKind::Edit:
    {
        auto* edit = new QLineEdit(m_pClient);
        edit->setReadOnly(Has(control.notes, model::ControlNote::ReadOnly));
        edit->setFrame(Has(control.notes, model::ControlNote::Border));
        edit->setText(text);
        widget = edit;
        break;
    }
    case model::ControlKind::PushButton:
    case model::ControlKind::DefPushButton:
    {
        auto* button = new QPushButton(text, m_pClient);
        // Enter is dispatched by the dialog (keyPressEvent), so no button may take it over
        // just because it happens to be the first one.
        button->setAutoDefault(false);
        // keyPressEvent finds the default button by this mark.
        button->setDefault(control.kind == model::ControlKind::DefPushButton);
        // Only OK and Cancel are connected here; CParvexDlg connects its other buttons itself,
        // once this constructor has made them.
        if (control.nId == IDOK)
            connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
        else if (control.nId == IDCANCEL)
            connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
        widget = button;
        break;
    }
    case model::ControlKind::GroupBox:
    {
        auto* group = new QGroupBox(text, m_pClient);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = group;
        break;
    }
    case model::ControlKind::Static:
    {
        auto* label = new QLabel(m_pClient);
        // This also holds for texts set later, so whatever SetControlText puts into a label is
        // shown literally, not read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(StaticAlignment(control.notes));
        label->setWordWrap(true);
        label->setText(text);
        widget = label;
        break;
    }
    case model::ControlKind::CheckBox:
        widget = new QCheckBox(text, m_pClient);
        break;
    case model::ControlKind::DropDownList:
    {
        auto* combo = new QComboBox(m_pClient);
        combo->setEditable(false);
        widget = combo;
        break;
    }
    case model::ControlKind::Icon:
    {
        auto* label = new QLabel(m_pClient);
        // At a ratio of 1.5 this is a 48-pixel image carrying that ratio, so its
        // device-independent size below is 32 x 32.
        const QPixmap icon = ParvexIconPixmap(label->devicePixelRatioF());
        label->setPixmap(icon);
        widget = label;
        // An icon control shows the icon at its own size; the template gives only the corner.
        label->setGeometry(QRect(geometry.topLeft(), icon.deviceIndependentSize().toSize()));
        break;
    }
    case model::ControlKind::IPAddress:
        widget = new CIPAddressCtrl(m_pClient);
        break;
    }

    if (control.kind == model::ControlKind::DropDownList)
    {
        // The template's height includes the opened list; the closed box is one line high.
        auto* combo = static_cast<QComboBox*>(widget);
        // The closed box never exceeds the template's height, which keeps the subtraction below
        // from going negative.
        const int closedHeight = std::min(combo->sizeHint().height(), geometry.height());
        const int lineHeight = std::max(1, combo->fontMetrics().height());
        // Only whole lines count: 100 pixels in the template, 24 for the closed box and 16 per
        // line give (100 - 24) / 16 = 4 visible entries. At least one stays visible when no room
        // is left.
        combo->setMaxVisibleItems(std::max(1, (geometry.height() - closedHeight) / lineHeight));
        combo->setGeometry(geometry.x(), geometry.y(), geometry.width(), closedHeight);
    }
    else if (control.kind != model::ControlKind::Icon)
    {
        widget->setGeometry(geometry);
    }

    const bool tabStop = Has(control.notes, model::ControlNote::TabStop);
    // An address control keeps the focus policy it was made with. For the others, no tab stop
    // means NoFocus, so a click does not focus them either.
    if (control.kind != model::ControlKind::IPAddress)
        widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::NoFocus);
    widget->setProperty("controlId", control.nId);
    return widget;
}

void CTemplateDialog::CreateMenu()
{
    QMenu* popup = nullptr;
    const char* popupName = nullptr;
    for (const model::MenuItemTemplate& item : m_Template.menu)
    {
        // A popup starts whenever the name differs from the previous item's, so items of one popup
        // must stand together: File, File, Help makes two popups, but File, Help, File makes
        // three.
        if (!popup || qstrcmp(popupName, item.pszPopup) != 0)
        {
            popup = m_pMenuBar->addMenu(QString::fromLatin1(item.pszPopup));
            popupName = item.pszPopup;
        }
        QAction* action = popup->addAction(QString::fromLatin1(item.pszItem));
        const int command = item.nCommand;
        // OnCommand is called when the item is chosen, long after construction, so a derived
        // dialog's override runs.
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
        m_MenuActions.emplace_back(command, action);
    }
}

// Returns the first control with this id, or null if there is none. The bound is m_Controls, which
// is shorter than the template while the constructor is still filling it.
QWidget* CTemplateDialog::GetDlgItem(int id) const
{
    for (std::size_t i = 0; i < m_Controls.size(); ++i)
    {
        if (m_Template.controls[i].nId == id)
            return m_Controls[i];
    }
    return nullptr;
}

QAction* CTemplateDialog::MenuAction(int command) const
{
    for (const auto& [id, action] : m_MenuActions)
    {
        if (id == command)
            return action;
    }
    return nullptr;
}

// Qt's show and exec both pass through here, so OnInitDialog runs after the derived constructor
// has finished and before the window appears. Hiding and showing again skips the whole block.
void CTemplateDialog::setVisible(bool visible)
{
    if (visible && !m_bInitialised)
    {
        // Set before the hook runs, so that a showing caused by the hook cannot initialise a
        // second time.
        m_bInitialised = true;
        // True asks for the default focus; a hook that has placed the focus itself returns false.
        if (OnInitDialog())
        {
            for (QWidget* control : m_Controls)
            {
                // The first match in template order wins. The Tab reason makes a line edit select
                // its text, as if the user had tabbed into it.
                if (control->focusPolicy() & Qt::TabFocus || control->focusProxy())
                {
                    control->setFocus(Qt::TabFocusReason);
                    break;
                }
            }
        }
        // The size must be final before centring, which uses width() and height().
        adjustSize();
        if (Has(m_Template.notes, model::DialogNote::CentredOnScreen))
            CentreOnScreen();
    }
    QDialog::setVisible(visible);
}

void CTemplateDialog::CentreOnScreen()
{
    const QScreen* target = parentWidget() ? parentWidget()->screen() : screen();
    if (!target)
        return;
    const QRect available = target->availableGeometry();
    // For an available area of 1920 x 1040 at 0, 0 the centre is 959, 519, so a 400 x 300 dialog
    // goes to 759, 369.
    move(available.center() - QPoint(width() / 2, height() / 2));
}

// QDialog calls this for the window's close button too, so closing takes the same path as Cancel.
void CTemplateDialog::reject()
{
    OnCancel();
}

bool CTemplateDialog::OnInitDialog()
{
    return true;
}

void CTemplateDialog::OnOK()
{
    QDialog::accept();
}

void CTemplateDialog::OnCancel()
{
    // The base class is named explicitly: a plain reject() would come straight back here without
    // end. QDialog then calls the virtual done(), where CParvexDlg closes its presenter.
    QDialog::reject();
}

void CTemplateDialog::OnCommand(int) {}

// Collects the key, the focus and the default button's state, lets the model decide and carries
// out its answer. A key pressed in a child control arrives only if that control ignored it.
void CTemplateDialog::keyPressEvent(QKeyEvent* event)
{
    const model::DialogKey key = model::DialogKeyOf(PressedKeyOf(event), ModifiersOf(event));

    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    QPushButton* defaultButton = nullptr;
    for (QWidget* control : m_Controls)
    {
        auto* button = qobject_cast<QPushButton*>(control);
        // A hidden default button does not count, but a disabled one does; the context reports the
        // two conditions separately.
        if (button && button->isDefault() && button->isVisible())
        {
            defaultButton = button;
            break;
        }
    }
    model::KeyContext context;
    context.bFocusOnEnabledPushButton = focused && focused->isEnabled();
    context.bHasDefaultButton = defaultButton != nullptr;
    context.bDefaultButtonEnabled = defaultButton && defaultButton->isEnabled();

    switch (model::DecideKeyAction(key, context))
    {
    case model::KeyAction::ClickFocusedButton:
        // Neither click action tests its pointer: each relies on the model choosing it only when
        // the context reported such a button.
        focused->click();
        return;
    case model::KeyAction::ClickDefaultButton:
        defaultButton->click();
        return;
    case model::KeyAction::Ignore:
        // Returning without the base call swallows the key, so QDialog cannot act on it.
        return;
    case model::KeyAction::OkCommand:
        OnOK();
        return;
    case model::KeyAction::CancelCommand:
        OnCancel();
        return;
    case model::KeyAction::ShowHelp:
        ShowProgramHelp(this);
        return;
    case model::KeyAction::PassOn:
        break;
    }
    QDialog::keyPressEvent(event);
}
