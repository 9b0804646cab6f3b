#include "ui/windows/AboutDlg.h"

CAboutDlg::CAboutDlg() : CTemplateDialog(AboutDialogTemplate()) {}
