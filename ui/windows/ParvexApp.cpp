#include "ui/windows/ParvexApp.h"

#include "model/ExitWait.h"
#include "model/ResourceIds.h"
#include "search/ParvexState.h"
#include "ui/windows/AboutDlg.h"
#include "ui/windows/ParvexDlg.h"
#include "ui/windows/ProgramHelp.h"

#include <objbase.h>

int CParvexApp::Run()
{
    InitInstance();
    return 0;
}

bool CParvexApp::InitInstance()
{
    // The address control of the settings dialog is a common control. Control containers and
    // HTML help have no use here: the program hosts no embedded control, and F1 shows the
    // program's own help page.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&controls);
    // A screen reader gets the controls' accessible objects handed over by COM, on this thread;
    // the save dialog wants a single-threaded apartment too.
    const HRESULT com =
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    std::shared_ptr<CParvexState> state;
    {
        CParvexDlg dlg;
        dlg.DoModal();
        state = dlg.State();
    }
    if (SUCCEEDED(com))
        ::CoUninitialize();
    // The window has cut every worker off; one may still sit in a reply wait of up to 2 s.
    if (state)
        model::EndAfterWindow(*state);
    return false;
}

void CParvexApp::OnCmdMsg(int command, CParvexDlg& mainDlg)
{
    switch (command)
    {
    case ID_HELP_ABOUT:
        OnAppAbout(mainDlg.GetSafeHwnd());
        break;
    case ID_SETTINGS_ADVANCED:
        mainDlg.Presenter().OnAdvanced();
        break;
    case ID_HELP:
        ShowProgramHelp(mainDlg.GetSafeHwnd());
        break;
    default:
        break;
    }
}

void CParvexApp::OnAppAbout(HWND owner)
{
    CAboutDlg aboutDlg;
    aboutDlg.DoModal(owner);
}
