#pragma once

#include <QObject>

namespace model
{
class CMainWindowPresenter;
}
class QAction;
class QListWidget;
class QMenu;
class QWidget;

// The device list's context menu as the model lists it, with its shortcut (Ctrl+C) working in
// the list; which items are enabled and what they do is the presenter's.
class CDeviceListMenu : public QObject
{
    Q_OBJECT

public:
    CDeviceListMenu(QListWidget& list, model::CMainWindowPresenter& presenter, QWidget& owner);

    QMenu& Menu() { return *m_pMenu; }
    // The item of a command of the menu; nullptr for any other.
    QAction* Action(int command) const;

private:
    void UpdateActions();

    QListWidget& m_List;
    model::CMainWindowPresenter& m_Presenter;
    QMenu* m_pMenu;
};
