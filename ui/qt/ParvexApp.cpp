#include "ui/qt/ParvexApp.h"

#include "model/ResourceIds.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/ParvexIcon.h"
#include "ui/qt/ProgramHelp.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

int CParvexApp::Run(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Message boxes are captioned with the program file's name without its extension.
    if (argc > 0 && argv[0])
        QApplication::setApplicationName(
            QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    QApplication::setWindowIcon(ParvexIcon());
    InitInstance();
    return 0;
}

bool CParvexApp::InitInstance()
{
    // Common controls, control containers and HTML help have no counterpart in Qt: every
    // control the program uses is a widget of its own, and F1 shows the program's help page.
    std::shared_ptr<CParvexState> state;
    {
        CParvexDlg dlg;
        dlg.DoModal();
        state = dlg.State();
    }
    // The window has cut every worker off; one may still sit in a reply wait of up to 2 s,
    // and nothing it does from now on can be seen, so the program does not wait for it.
    if (!WaitBrieflyForWorkers(*state))
    {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return false;
}

bool CParvexApp::WaitBrieflyForWorkers(CParvexState& state)
{
    return state.WaitForWorkers(WORKER_GRACE);
}

void CParvexApp::OnCmdMsg(int command, CParvexDlg& mainDlg)
{
    switch (command)
    {
    case ID_HELP_ABOUT:
        OnAppAbout(&mainDlg);
        break;
    case ID_SETTINGS_ADVANCED:
        mainDlg.OnAdvanced();
        break;
    case ID_HELP:
        ShowProgramHelp(&mainDlg);
        break;
    default:
        break;
    }
}

void CParvexApp::OnAppAbout(QWidget* owner)
{
    CAboutDlg aboutDlg(owner);
    aboutDlg.DoModal();
}
