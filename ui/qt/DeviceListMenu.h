#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class CParvexState;
class QAction;
class QListWidget;
class QMenu;
class QWidget;

// The export's save dialog: the model's default name offered, and a name typed without an
// extension given the model's, as Windows' save dialog does. Empty when the user cancels.
QString AskExportPath(QWidget* owner);

// The device list's context menu: "Copy Device Details" (also Ctrl+C in the list) puts the
// selected device's fields on the clipboard; "Export Device List..." writes the whole list
// as CSV. Both read copies of the device list, as every reader on the window thread does.
class CDeviceListMenu : public QObject
{
    Q_OBJECT

public:
    // Asks where to export; an empty answer cancels. Tests give their own.
    using ChooseExportPath = std::function<QString(QWidget* owner)>;

    CDeviceListMenu(QListWidget& list, std::shared_ptr<CParvexState> state, QWidget& owner);

    // A command of the menu, by its identifier.
    void OnCommand(int command);
    void OnCopyDeviceDetails();
    void OnExportDeviceList();

    void SetChooseExportPath(ChooseExportPath choose) { m_ChooseExportPath = std::move(choose); }
    QMenu& Menu() { return *m_pMenu; }

private:
    void UpdateActions();

    QListWidget& m_List;
    std::shared_ptr<CParvexState> m_pState;
    QWidget& m_Owner;
    QMenu* m_pMenu;
    QAction* m_pCopyAction = nullptr;
    QAction* m_pExportAction = nullptr;
    ChooseExportPath m_ChooseExportPath;
};
