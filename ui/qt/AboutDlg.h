#pragma once

#include "ui/qt/TemplateDialog.h"

// The About box (template 100). It has no handlers of its own: OK, Enter, Esc and the close
// box all close it through the dialog's default actions.
class CAboutDlg : public CTemplateDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
