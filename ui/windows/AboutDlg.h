#pragma once

#include "ui/windows/TemplateDialog.h"

// The About box (template 100): the icon, the version text and OK. OK, Enter, Esc and the close
// box all close it. It opens centred on the window it was opened from, and shows the icon at
// the size of its monitor's scale.
class CAboutDlg : public CTemplateDialog
{
public:
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void ShowIcon(UINT dpi);

    HICON m_hIcon = nullptr;
};
