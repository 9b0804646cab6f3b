#pragma once

#include "model/MainWindowPresenter.h"
#include "ui/windows/TemplateDialog.h"

#include <memory>

class CDeviceListMenu;
class CDeviceListTips;
class CWin32WindowOperations;
class CWin32WindowServices;

// The main window (template 102): the device list, the selected device's details, the
// actions, the search button and the status line. It renders the model's main window: its
// command map hands each user action to the presenter, and the workers reach its controls only
// through its window operations, which are cut off before it goes.
class CParvexDlg : public CTemplateDialog
{
public:
    using Network = model::CMainWindowPresenter::Network;

    CParvexDlg();
    explicit CParvexDlg(const Network& network);
    ~CParvexDlg() override;

    // Made when the window opens.
    model::CMainWindowPresenter& Presenter() { return *m_pPresenter; }
    std::shared_ptr<CParvexState> State() const
    {
        return m_pPresenter ? m_pPresenter->State() : nullptr;
    }
    const std::shared_ptr<CWin32WindowOperations>& Operations() const { return m_pOperations; }
    // Made when the window opens.
    const CDeviceListTips& DeviceListTips() const { return *m_pDeviceListTips; }
    CWin32WindowServices& Services() { return *m_pServices; }
    HICON Icon() const { return m_hIcon; }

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
    HICON m_hIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    UINT m_nIconDpi = 0; // the scale the icons are loaded for
    std::shared_ptr<CWin32WindowOperations> m_pOperations;
    std::unique_ptr<CWin32WindowServices> m_pServices;
    std::unique_ptr<model::CMainWindowPresenter> m_pPresenter;
    std::unique_ptr<CDeviceListMenu> m_pDeviceListMenu;
    std::unique_ptr<CDeviceListTips> m_pDeviceListTips;

    HWND m_DeviceListBox = nullptr;
};
