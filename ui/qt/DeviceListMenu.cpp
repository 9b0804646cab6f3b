#include "ui/qt/DeviceListMenu.h"

#include "model/DeviceListMenu.h"
#include "model/MainWindowPresenter.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

CDeviceListMenu::CDeviceListMenu(QListWidget& list, model::CMainWindowPresenter& presenter,
                                 QWidget& owner)
    : QObject(&owner), m_List(list), m_Presenter(presenter), m_pMenu(new QMenu(&list))
{
    for (const model::DeviceListMenuItem& item : model::DeviceListMenuItems())
    {
        QAction* action = m_pMenu->addAction(QString::fromLatin1(item.pszText));
        action->setData(item.nCommand);
        if (item.pszShortcut)
        {
            action->setShortcut(QKeySequence(QString::fromLatin1(item.pszShortcut)));
            action->setShortcutContext(Qt::WidgetShortcut);
            list.addAction(action); // the shortcut works in the list without opening the menu
        }
        const int command = item.nCommand;
        connect(action, &QAction::triggered, this,
                [this, command] { m_Presenter.OnMenuCommand(command); });
    }

    list.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at)
            {
                UpdateActions();
                m_pMenu->popup(m_List.viewport()->mapToGlobal(at));
            });
}

void CDeviceListMenu::UpdateActions()
{
    for (QAction* action : m_pMenu->actions())
        action->setEnabled(m_Presenter.IsMenuCommandEnabled(action->data().toInt()));
}

QAction* CDeviceListMenu::Action(int command) const
{
    for (QAction* action : m_pMenu->actions())
        if (action->data().toInt() == command)
            return action;
    return nullptr;
}
