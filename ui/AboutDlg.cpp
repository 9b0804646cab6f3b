#include "ui/AboutDlg.h"

#include "ui/ParvexIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CTemplateDialog(AboutDialogTemplate(), parent)
{
    setWindowIcon(ParvexIcon());
}
