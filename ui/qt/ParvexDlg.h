#pragma once

#include "actions/DeviceActions.h"
#include "discovery/DiscoveryProtocol.h"
#include "search/ParvexState.h"
#include "ui/qt/TemplateDialog.h"

#include <cstdint>
#include <memory>

class CDeviceListMenu;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// The main window (template 102): the device list, the selected device's details, the
// actions, the search button and the status line. It owns the state the workers share and
// hands each user action to the core; the workers reach its controls only through its
// window operations.
class CParvexDlg : public CTemplateDialog
{
    Q_OBJECT

public:
    // Where the searches go; the defaults are the real ones, tests pass their own.
    struct Network
    {
        std::uint16_t nDiscoveryPort = DISCOVERY_PORT;
        CSubnetRotation::HostAddressSource hostAddresses;
    };

    explicit CParvexDlg(QWidget* parent = nullptr);
    CParvexDlg(const Network& network, QWidget* parent = nullptr);
    ~CParvexDlg() override;

    const std::shared_ptr<CParvexState>& State() const { return m_pState; }
    const ActionTable& Actions() const { return m_Actions; }
    CDeviceListMenu& DeviceListMenu() { return *m_pDeviceListMenu; }

    // The command map.
    void OnSearchButtonClicked();
    void OnDeviceSelChange();
    void OnDblclkDeviceList();
    void OnExecute();
    void OnAdvanced();
    void OnResetDevice();

    // OK and Cancel both end here: the window goes and no worker may reach it any more.
    void done(int result) override;

protected:
    bool OnInitDialog() override;
    // Menu commands: the window has none of its own, so they go on to the application.
    void OnCommand(int command) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DoDataExchange();
    void CutOffWorkers();

    ActionTable m_Actions{};
    std::shared_ptr<CParvexState> m_pState;
    bool m_bCutOff = false;

    QListWidget* m_DeviceListBox = nullptr;
    QPushButton* m_SearchButton = nullptr;
    QPushButton* m_ResetButton = nullptr;
    QPushButton* m_AdvancedButton = nullptr;
    QCheckBox* m_NewWindowCheck = nullptr;
    QLineEdit* m_MacAddressEdit = nullptr;
    QComboBox* m_ActionCombo = nullptr;
    CDeviceListMenu* m_pDeviceListMenu = nullptr;
};
