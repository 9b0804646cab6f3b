#pragma once

#include "model/MainWindowPresenter.h"
#include "ui/qt/TemplateDialog.h"

#include <memory>

class CDeviceListMenu;
class CQtWindowServices;
class QListWidget;

// The main window (template 102): the device list, the selected device's details, the
// actions, the search button and the status line. It renders the model's main window: each
// user action goes to the presenter, and the workers reach its controls only through its
// window operations.
class CParvexDlg : public CTemplateDialog
{
    Q_OBJECT

public:
    using Network = model::CMainWindowPresenter::Network;

    explicit CParvexDlg(QWidget* parent = nullptr);
    CParvexDlg(const Network& network, QWidget* parent = nullptr);
    ~CParvexDlg() override;

    model::CMainWindowPresenter& Presenter() { return *m_pPresenter; }
    const std::shared_ptr<CParvexState>& State() const { return m_pPresenter->State(); }
    CQtWindowServices& Services() { return *m_pServices; }
    CDeviceListMenu& DeviceListMenu() { return *m_pDeviceListMenu; }

    // OK and Cancel both end here: the window goes and no worker may reach it any more.
    void done(int result) override;

protected:
    bool OnInitDialog() override;
    // Menu commands: the window has none of its own, so they go on to the application.
    void OnCommand(int command) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<CQtWindowServices> m_pServices;
    std::unique_ptr<model::CMainWindowPresenter> m_pPresenter;
    QListWidget* m_DeviceListBox = nullptr;
    CDeviceListMenu* m_pDeviceListMenu = nullptr;
};
