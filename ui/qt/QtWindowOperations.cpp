#include "ui/qt/QtWindowOperations.h"

#include "search/ControlIds.h"
#include "ui/qt/TemplateDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstring>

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
        edit->setText(text);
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

// A burst of replies adds one line per pass of the event loop. Drawing the list after each
// line made the window the slow end of a large search (10,000 lines took seconds, and the
// worker waits for each), so while lines keep coming the list is drawn at most once every
// LINE_REPAINT_MS.
constexpr int LINE_REPAINT_MS = 40;

void HoldRepaint(QListWidget* list)
{
    if (!list->updatesEnabled())
        return;
    list->setUpdatesEnabled(false);
    QTimer::singleShot(LINE_REPAINT_MS, list, [list] { list->setUpdatesEnabled(true); });
}
} // namespace

CQtWindowOperations::CQtWindowOperations(CTemplateDialog& window)
    : m_pWindow(&window), m_pWindowThread(window.thread())
{
}

void CQtWindowOperations::Detach()
{
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        m_pWindow = nullptr;
    }
    m_Finished.notify_all();
}

bool CQtWindowOperations::IsDetached() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_pWindow == nullptr;
}

int CQtWindowOperations::PendingCalls() const
{
    const std::lock_guard<std::mutex> lock(m_Lock);
    return m_nPending;
}

bool CQtWindowOperations::Run(std::function<void(CTemplateDialog&)> work)
{
    if (QThread::currentThread() == m_pWindowThread)
    {
        // Only the window thread detaches, so the window cannot go while `work` runs here.
        CTemplateDialog* window = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_Lock);
            window = m_pWindow;
        }
        if (!window)
            return false;
        work(*window);
        return true;
    }

    auto call = std::make_shared<CPendingCall>();
    call->work = std::move(work);
    std::unique_lock<std::mutex> lock(m_Lock);
    if (!m_pWindow)
        return false;
    // Posting under the lock: Detach takes it too, so the window cannot be destroyed between
    // the check above and the post. A posted call that the window never runs is dropped with it.
    auto self = shared_from_this();
    {
        const std::lock_guard<std::mutex> posting(g_PostOrder);
        QMetaObject::invokeMethod(
            m_pWindow,
            [self, call]
            {
                // Taken before the captures are read: see g_PostOrder.
                {
                    const std::lock_guard<std::mutex> posted(g_PostOrder);
                }
                self->Execute(call);
            },
            Qt::QueuedConnection);
    }
    ++m_nPending;
    m_Finished.wait(lock, [&] { return call->bDone || !m_pWindow; });
    --m_nPending;
    return call->bDone;
}

void CQtWindowOperations::Execute(const std::shared_ptr<CPendingCall>& call)
{
    CTemplateDialog* window = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        window = m_pWindow;
    }
    // After a detach the caller has gone and the references `work` holds to its values with it.
    if (!window)
        return;
    // The caller still waits: it is released only by bDone or by a detach, and a detach can
    // happen only on this thread, after `work` has returned.
    call->work(*window);
    {
        const std::lock_guard<std::mutex> lock(m_Lock);
        call->bDone = true;
    }
    m_Finished.notify_all();
}

void CQtWindowOperations::SetDlgItemText(int id, const std::string& text)
{
    const QString value = FromBytes(text);
    Run(
        [&](CTemplateDialog& window)
        {
            if (QWidget* control = window.GetDlgItem(id))
                SetControlText(control, value);
        });
}

int CQtWindowOperations::GetDlgItemText(int id, char* buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = '\0';
    QByteArray bytes;
    Run(
        [&](CTemplateDialog& window)
        {
            if (const QWidget* control = window.GetDlgItem(id))
                bytes = ControlText(control).toLatin1();
        });
    const int copied = std::min(static_cast<int>(bytes.size()), capacity - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

void CQtWindowOperations::AddDeviceLine(const std::string& text)
{
    const QString line = FromBytes(text);
    Run(
        [&](CTemplateDialog& window)
        {
            QListWidget* list = DeviceListBox(window);
            const QSignalBlocker quiet(list);
            // A list item's text is never read as markup, so a description stays what it says.
            list->addItem(line);
            HoldRepaint(list);
        });
}

void CQtWindowOperations::SelectDeviceLine(int index)
{
    Run(
        [&](CTemplateDialog& window)
        {
            QListWidget* list = DeviceListBox(window);
            // Only the user's selection raises the selection-change handler.
            const QSignalBlocker quiet(list);
            if (index >= 0 && index < list->count())
            {
                list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
                list->scrollToItem(list->item(index));
            }
            else
            {
                list->clearSelection();
            }
        });
}

int CQtWindowOperations::GetSelectedDeviceLine()
{
    int selected = -1;
    Run(
        [&](CTemplateDialog& window)
        {
            const QModelIndexList rows = DeviceListBox(window)->selectionModel()->selectedIndexes();
            if (!rows.isEmpty())
                selected = rows.first().row();
        });
    return selected;
}

void CQtWindowOperations::ResetDeviceLines()
{
    Run(
        [&](CTemplateDialog& window)
        {
            QListWidget* list = DeviceListBox(window);
            const QSignalBlocker quiet(list);
            list->clear();
        });
}

int CQtWindowOperations::GetCheck()
{
    int state = 0;
    Run(
        [&](CTemplateDialog& window)
        {
            if (const auto* check = window.Item<QCheckBox>(IDC_NEW_WINDOW))
                state = check->isChecked() ? 1 : 0;
        });
    return state;
}

void CQtWindowOperations::SetCheck(int state)
{
    Run(
        [&](CTemplateDialog& window)
        {
            if (auto* check = window.Item<QCheckBox>(IDC_NEW_WINDOW))
                check->setChecked(state != 0);
        });
}

int CQtWindowOperations::AddString(const std::string& text)
{
    const QString entry = FromBytes(text);
    int index = -1;
    Run(
        [&](CTemplateDialog& window)
        {
            auto* combo = window.Item<QComboBox>(IDC_ACTION_COMBO);
            if (!combo)
                return;
            // A sorted list: the new entry goes before the first one that sorts after it.
            index = 0;
            while (index < combo->count() &&
                   QString::compare(combo->itemText(index), entry, Qt::CaseInsensitive) <= 0)
                ++index;
            const QSignalBlocker quiet(combo);
            combo->insertItem(index, entry);
        });
    return index;
}

void CQtWindowOperations::SetCurSel(int index)
{
    Run(
        [&](CTemplateDialog& window)
        {
            if (auto* combo = window.Item<QComboBox>(IDC_ACTION_COMBO))
            {
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
            }
        });
}

int CQtWindowOperations::GetCurSel()
{
    int index = -1;
    Run(
        [&](CTemplateDialog& window)
        {
            if (const auto* combo = window.Item<QComboBox>(IDC_ACTION_COMBO))
                index = combo->currentIndex();
        });
    return index;
}
