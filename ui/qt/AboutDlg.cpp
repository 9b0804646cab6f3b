#include "ui/qt/AboutDlg.h"

#include "ui/qt/ParvexIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CTemplateDialog(AboutDialogTemplate(), parent)
{
    setWindowIcon(ParvexIcon());
}
