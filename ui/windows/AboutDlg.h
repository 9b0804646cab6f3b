#pragma once

#include "ui/windows/TemplateDialog.h"

// The About box (template 100): the icon, the version text and OK. No handlers of its own:
// OK, Enter, Esc and the close box all close it.
class CAboutDlg : public CTemplateDialog
{
public:
    CAboutDlg();
};
