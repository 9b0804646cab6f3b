#pragma once

#include "actions/DeviceActions.h"
#include "discovery/DiscoveryProtocol.h"
#include "model/SettingsDialogFlow.h"
#include "search/ParvexState.h"

#include <cstdint>
#include <memory>

namespace model
{
class CWindowServices;

// The main window's handlers and its device list menu, written once for every toolkit: each
// window forwards its events here and renders what these ask of the window operations and of
// its services. It owns the state the workers share.
class CMainWindowPresenter
{
public:
    // Where the searches go; the defaults are the real ones, tests pass their own.
    struct Network
    {
        std::uint16_t nDiscoveryPort = DISCOVERY_PORT;
        CSubnetRotation::HostAddressSource hostAddresses;
    };

    // `window` is the main window's operations; `services` must outlive the presenter.
    CMainWindowPresenter(std::shared_ptr<CWindowOperations> window, const Network& network,
                         CWindowServices& services);
    // Cuts the workers off, as closing does.
    ~CMainWindowPresenter();
    CMainWindowPresenter(const CMainWindowPresenter&) = delete;
    CMainWindowPresenter& operator=(const CMainWindowPresenter&) = delete;

    const std::shared_ptr<CParvexState>& State() const { return m_pState; }
    const ActionTable& Actions() const { return m_Actions; }

    // The command map.
    void OnInitDialog();
    void OnSearchButtonClicked();
    void OnDeviceSelChange();
    void OnDblclkDeviceList();
    void OnExecute();
    void OnAdvanced();
    void OnResetDevice();
    // OK and Cancel both end here: from now on no worker reaches the window. Again: nothing.
    void OnClose();

    // The device list menu, by command: whether an item can be chosen now, and choosing it
    // (false: not one of its commands).
    bool IsMenuCommandEnabled(int command);
    bool OnMenuCommand(int command);
    void OnCopyDeviceDetails();
    void OnExportDeviceList();

private:
    // The user turned from the selected line to something else.
    void BeginAction();

    CWindowServices& m_Services;
    std::shared_ptr<CParvexState> m_pState;
    ActionTable m_Actions{};
    bool m_bClosed = false;
};

struct WriteError;

// The message box's text when an export cannot be written.
std::string ExportErrorText(const std::string& path, const WriteError& error);
// The message box's text when the device details cannot be put on the clipboard.
std::string CopyErrorText(const std::string& reason);
} // namespace model
