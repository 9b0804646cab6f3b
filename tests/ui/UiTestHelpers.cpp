#include "UiTestHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

uitest::CModalWatch::CModalWatch(std::function<void(QWidget*)> handle, const QWidget* current,
                                 int timeoutMs)
    : m_Handle(std::move(handle)), m_pCurrent(current), m_nTimeoutMs(timeoutMs)
{
    m_Clock.start();
    QObject::connect(&m_Timer, &QTimer::timeout, [this] { Poll(); });
    m_Timer.start(10);
}

void uitest::CModalWatch::Poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_pCurrent && modal->isVisible())
    {
        m_Timer.stop();
        m_bFired = true;
        m_Handle(modal);
    }
    else if (m_Clock.elapsed() > m_nTimeoutMs)
    {
        m_Timer.stop();
    }
}

int uitest::ControlIdOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
    {
        const QVariant id = w->property("controlId");
        if (id.isValid())
            return id.toInt();
    }
    return -100;
}

QString uitest::ControlText(const QWidget* control)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return group->title();
    return {};
}

void uitest::TypeIntoFocus(const QString& text)
{
    for (const QChar c : text)
    {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return;
        QTest::keyClick(focused, c.toLatin1());
    }
}
