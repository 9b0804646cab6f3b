#include "ui/qt/AboutDlg.h"

#include "ui/qt/ParvexIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CTemplateDialog(model::AboutDialogTemplate(), parent)
{
    setWindowIcon(ParvexIcon());
}
