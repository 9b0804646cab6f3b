#include "ui/qt/QtWindowOperations.h"

#include "model/DropDownOrder.h"
#include "model/ListRepaint.h"
#include "search/ControlIds.h"
#include "search/WindowCallQueue.h"
#include "ui/qt/TemplateDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
// Device texts are 8-bit bytes from the network, shown as Latin-1 and never interpreted;
// like a C string they end at the first zero byte.
QString FromBytes(const std::string& text)
{
    return QString::fromLatin1(text.c_str());
}

QString ControlText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return {};
}

void SetControlText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
    {
        // A text wider than the field shows its start, as a Windows edit does; Qt would show
        // its end, hiding how a long status text begins.
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

QListWidget* DeviceListBox(CTemplateDialog& window)
{
    return window.Item<QListWidget>(IDC_DEVICE_LIST);
}

// Qt's event queue runs a posted call only after its post, but Qt is built without
// ThreadSanitizer, which cannot see that order and takes the captures of the posted functor,
// written by the worker and read by the window's thread, for a race. Posting under this lock,
// and taking it before the captures are read, shows TSan the same order. Neither side holds it
// for longer than a post, and Qt delivers events with its queue unlocked, so it cannot deadlock.
std::mutex g_PostOrder;

bool PostToWindowThread(QObject& window, std::function<void()> runPending)
{
    const std::lock_guard<std::mutex> posting(g_PostOrder);
    return QMetaObject::invokeMethod(
        &window,
        [runPending = std::move(runPending)]
        {
            // Taken before the captures are read: see g_PostOrder.
            {
                const std::lock_guard<std::mutex> posted(g_PostOrder);
            }
            runPending();
        },
        Qt::QueuedConnection);
}

// Inserts where the template's drop-down puts `text`; returns its index.
int AddDropDownEntry(const CTemplateDialog& window, QComboBox& combo, const std::string& text)
{
    std::vector<std::string> entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.push_back(combo.itemText(i).toLatin1().toStdString());
    const model::ControlTemplate* control = model::FindControl(window.Template(), IDC_ACTION_COMBO);
    const int index = model::DropDownInsertIndex(
        entries, text, control && Has(control->notes, model::ControlNote::Sorted));
    combo.insertItem(index, FromBytes(text));
    return index;
}

// A burst of replies adds one line per pass of the event loop; see model::LINE_REPAINT_MS.
void HoldRepaint(QListWidget* list)
{
    if (!list->updatesEnabled())
        return;
    list->setUpdatesEnabled(false);
    QTimer::singleShot(model::LINE_REPAINT_MS, list, [list] { list->setUpdatesEnabled(true); });
}
} // namespace

CQtWindowOperations::CQtWindowOperations(CTemplateDialog& window)
    : m_Window(window), m_pCalls(std::make_shared<CWindowCallQueue>(
                            [&window](std::function<void()> runPending)
                            { return PostToWindowThread(window, std::move(runPending)); }))
{
}

void CQtWindowOperations::Apply(CWindowCall& call)
{
    QListWidget* list = DeviceListBox(m_Window);
    auto* check = m_Window.Item<QCheckBox>(IDC_NEW_WINDOW);
    auto* combo = m_Window.Item<QComboBox>(IDC_ACTION_COMBO);
    // Only the user's doings raise the controls' change handlers.
    const QSignalBlocker quietList(list);
    const QSignalBlocker quietCombo(combo);
    switch (call.kind)
    {
    case CWindowCall::Kind::SetDlgItemText:
        if (QWidget* control = m_Window.GetDlgItem(call.nId))
            SetControlText(control, FromBytes(call.strText));
        break;
    case CWindowCall::Kind::GetDlgItemText:
        if (call.pBuffer && call.nCapacity > 0)
        {
            QByteArray bytes;
            if (const QWidget* control = m_Window.GetDlgItem(call.nId))
                bytes = ControlText(control).toLatin1();
            call.nResult = std::min(static_cast<int>(bytes.size()), call.nCapacity - 1);
            std::memcpy(call.pBuffer, bytes.constData(), static_cast<std::size_t>(call.nResult));
            call.pBuffer[call.nResult] = '\0';
        }
        break;
    case CWindowCall::Kind::AddDeviceLine:
        // A list item's text is never read as markup, so a description stays what it says.
        {
            auto* item = new QListWidgetItem(FromBytes(call.strText));
            item->setToolTip(FromBytes(call.strTip));
            list->addItem(item);
            HoldRepaint(list);
            break;
        }
    case CWindowCall::Kind::SetDeviceLine:
        if (QListWidgetItem* item = list->item(call.nValue))
        {
            item->setText(FromBytes(call.strText));
            item->setToolTip(FromBytes(call.strTip));
        }
        break;
    case CWindowCall::Kind::SelectDeviceLine:
        if (call.nValue >= 0 && call.nValue < list->count())
        {
            list->setCurrentRow(call.nValue, QItemSelectionModel::ClearAndSelect);
            list->scrollToItem(list->item(call.nValue));
        }
        else
        {
            list->clearSelection();
        }
        break;
    case CWindowCall::Kind::GetSelectedDeviceLine:
    {
        const QModelIndexList rows = list->selectionModel()->selectedIndexes();
        call.nResult = rows.isEmpty() ? -1 : rows.first().row();
        break;
    }
    case CWindowCall::Kind::ResetDeviceLines:
        list->clear();
        break;
    case CWindowCall::Kind::GetCheck:
        call.nResult = check && check->isChecked() ? 1 : 0;
        break;
    case CWindowCall::Kind::SetCheck:
        if (check)
            check->setChecked(call.nValue != 0);
        break;
    case CWindowCall::Kind::AddString:
        if (combo)
            call.nResult = AddDropDownEntry(m_Window, *combo, call.strText);
        break;
    case CWindowCall::Kind::SetCurSel:
        if (combo)
            combo->setCurrentIndex(call.nValue >= 0 && call.nValue < combo->count() ? call.nValue
                                                                                    : -1);
        break;
    case CWindowCall::Kind::GetCurSel:
        call.nResult = combo ? combo->currentIndex() : -1;
        break;
    }
}
