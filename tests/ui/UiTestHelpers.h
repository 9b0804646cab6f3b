#pragma once

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <iterator>

namespace uitest
{
// While it lives, watches for the next modal widget other than `current` and calls `handle`
// with it once (on the window thread); the handler is expected to close it. Create it before
// the action that opens the modal, since that action returns only when the modal has closed.
class CModalWatch
{
public:
    explicit CModalWatch(std::function<void(QWidget*)> handle, const QWidget* current = nullptr,
                         int timeoutMs = 5000);
    ~CModalWatch() { m_Timer.stop(); }
    CModalWatch(const CModalWatch&) = delete;
    CModalWatch& operator=(const CModalWatch&) = delete;

    bool Fired() const { return m_bFired; }

private:
    void Poll();

    std::function<void(QWidget*)> m_Handle;
    const QWidget* m_pCurrent;
    int m_nTimeoutMs;
    QElapsedTimer m_Clock;
    QTimer m_Timer;
    bool m_bFired = false;
};

// The control identifier of `widget` or of the control it belongs to; -100 for none.
int ControlIdOf(const QWidget* widget);

// The text an edit, a static text, a button or a group box shows; empty for any other control.
// Read from the widget itself, apart from the reader the window operations use.
QString ControlText(const QWidget* control);

// The data of a test played over a table: one row per entry of `rows`, named after the entry,
// with the entry's index in the int column `column`.
template <typename Rows> void AddNamedRows(const Rows& rows, const char* column = "row")
{
    QTest::addColumn<int>(column);
    for (int index = 0; index < static_cast<int>(std::size(rows)); ++index)
        QTest::newRow(rows[index].name) << index;
}

// Sends each character of `text` as a key click to whichever widget has the focus then.
void TypeIntoFocus(const QString& text);
} // namespace uitest
