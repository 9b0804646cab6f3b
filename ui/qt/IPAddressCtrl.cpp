#include "ui/qt/IPAddressCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace
{
// Refuses any keystroke that would leave a field outside 0 to 255, rather than correcting
// the number afterwards behind the user's back.
class CByteValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        if (input.size() > 3)
            return Invalid;
        for (const QChar c : input)
        {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        }
        return input.toInt() <= 255 ? Acceptable : Invalid;
    }
};
} // namespace

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QFrame(parent)
{
    // Drawn like one edit: the fields sit frameless on the edit's base colour.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(0);
    auto* validator = new CByteValidator(this);
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        if (i > 0)
        {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setTextFormat(Qt::PlainText);
            layout->addWidget(dot);
        }
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(validator);
        // One tab stop for the whole address, as users of such controls expect.
        field->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        layout->addWidget(field, 1);
        m_Fields[static_cast<std::size_t>(i)] = field;
    }
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_Fields[0]);
}

void CIPAddressCtrl::SetAddress(std::uint32_t address)
{
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        const unsigned byte = (address >> (8 * (FIELD_COUNT - 1 - i))) & 0xFFu;
        Field(i)->setText(QString::number(byte));
    }
}

int CIPAddressCtrl::GetAddress(std::uint32_t& address) const
{
    int filled = 0;
    address = 0;
    for (const QLineEdit* field : m_Fields)
    {
        const QString text = field->text();
        address <<= 8;
        if (!text.isEmpty())
        {
            address |= static_cast<std::uint32_t>(text.toUInt()) & 0xFFu;
            ++filled;
        }
    }
    return filled;
}

void CIPAddressCtrl::ClearAddress()
{
    for (QLineEdit* field : m_Fields)
        field->clear();
}

bool CIPAddressCtrl::IsBlank() const
{
    for (const QLineEdit* field : m_Fields)
    {
        if (!field->text().isEmpty())
            return false;
    }
    return true;
}

void CIPAddressCtrl::SetAccessibleName(const QString& name)
{
    setAccessibleName(name);
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        Field(i)->setAccessibleName(name);
        Field(i)->setAccessibleDescription(QStringLiteral("%1 of %2").arg(i + 1).arg(FIELD_COUNT));
    }
}

int CIPAddressCtrl::IndexOf(const QObject* field) const
{
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        if (m_Fields[static_cast<std::size_t>(i)] == field)
            return i;
    }
    return -1;
}

void CIPAddressCtrl::Normalise(int index)
{
    // A field shows its number without leading zeros once the user leaves it.
    QLineEdit* field = Field(index);
    const QString text = field->text();
    if (!text.isEmpty() && text != QString::number(text.toUInt()))
        field->setText(QString::number(text.toUInt()));
}

void CIPAddressCtrl::MoveTo(int index, bool atEnd)
{
    for (int i = 0; i < FIELD_COUNT; ++i)
    {
        if (i != index)
            Normalise(i);
    }
    QLineEdit* field = Field(index);
    field->setFocus(Qt::OtherFocusReason);
    if (atEnd)
        field->end(false);
    else
        field->selectAll();
}

void CIPAddressCtrl::OnFieldEdited(int index)
{
    // A third digit completes the field, so typing "192168" fills two fields.
    QLineEdit* field = Field(index);
    if (field->text().size() == 3 && field->cursorPosition() == 3 && index + 1 < FIELD_COUNT)
        MoveTo(index + 1, false);
}

bool CIPAddressCtrl::LeaveBackwards()
{
    // The one tab stop is the first field, so from any other field Qt would stop there; the
    // native control goes on to the tab stop before the whole control.
    for (QWidget* w = Field(0)->previousInFocusChain(); w && w != Field(0);
         w = w->previousInFocusChain())
    {
        if (w->window() == window() && !isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
            w->isEnabled() && w->isVisible())
        {
            w->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    const int index = IndexOf(watched);
    if (index >= 0 && event->type() == QEvent::FocusOut)
        Normalise(index);
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);

    const auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* field = Field(index);
    const bool backwards = key->key() == Qt::Key_Backtab ||
                           (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
    if (backwards && index > 0 && LeaveBackwards())
        return true;
    switch (key->key())
    {
    case Qt::Key_Period:
    case Qt::Key_Space:
    {
        // The separator moves on only from digits before the caret: after a full field has
        // moved on by itself, the dot the user types next is taken as already done.
        const int caret =
            field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
        if (caret > 0 && index + 1 < FIELD_COUNT)
            MoveTo(index + 1, false);
        return true;
    }
    case Qt::Key_Backspace:
        if (field->cursorPosition() == 0 && !field->hasSelectedText() && index > 0)
        {
            MoveTo(index - 1, true);
            return true;
        }
        break;
    case Qt::Key_Left:
        if (field->cursorPosition() == 0 && index > 0 && key->modifiers() == Qt::NoModifier)
        {
            MoveTo(index - 1, true);
            return true;
        }
        break;
    case Qt::Key_Right:
        if (field->cursorPosition() == field->text().size() && index + 1 < FIELD_COUNT &&
            key->modifiers() == Qt::NoModifier)
        {
            MoveTo(index + 1, false);
            Field(index + 1)->setCursorPosition(0);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}
