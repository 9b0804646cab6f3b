#pragma once

#include "actions/DeviceActions.h"
#include "discovery/DiscoveryProtocol.h"
#include "search/ParvexState.h"
#include "ui/windows/TemplateDialog.h"

#include <cstdint>
#include <memory>

class CDeviceListMenu;
class CWin32WindowOperations;

// The main window (template 102): the device list, the selected device's details, the
// actions, the search button and the status line. It owns the state the workers share and
// hands each user action to the core; the workers reach its controls only through its window
// operations, which it cuts off before it goes.
class CParvexDlg : public CTemplateDialog
{
public:
    // Where the searches go; the defaults are the real ones, tests pass their own.
    struct Network
    {
        std::uint16_t nDiscoveryPort = DISCOVERY_PORT;
        CSubnetRotation::HostAddressSource hostAddresses;
    };

    CParvexDlg();
    explicit CParvexDlg(const Network& network);
    ~CParvexDlg() override;

    // Made when the window opens.
    const std::shared_ptr<CParvexState>& State() const { return m_pState; }
    const std::shared_ptr<CWin32WindowOperations>& Operations() const { return m_pOperations; }
    HICON Icon() const { return m_hIcon; }
    CDeviceListMenu& DeviceListMenu() { return *m_pDeviceListMenu; }

    // The command map.
    void OnSearchButtonClicked();
    void OnDeviceSelChange();
    void OnDblclkDeviceList();
    void OnExecute();
    void OnAdvanced();
    void OnResetDevice();
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();

    bool PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    // OK and Cancel both end here: the window goes and no worker may reach it any more.
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void DoDataExchange();
    void CutOffWorkers();
    void LoadIcons(UINT dpi);
    static LRESULT CALLBACK DeviceListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR data);

    const Network m_Network;
    ActionTable m_Actions{};
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    UINT m_nIconDpi = 0; // the scale the icons are loaded for
    std::shared_ptr<CWin32WindowOperations> m_pOperations;
    std::shared_ptr<CParvexState> m_pState;
    std::unique_ptr<CDeviceListMenu> m_pDeviceListMenu;
    bool m_bCutOff = false;

    HWND m_DeviceListBox = nullptr;
    HWND m_SearchButton = nullptr;
    HWND m_ResetButton = nullptr;
    HWND m_AdvancedButton = nullptr;
    HWND m_NewWindowCheck = nullptr;
    HWND m_MacAddressEdit = nullptr;
    HWND m_ActionCombo = nullptr;
};
