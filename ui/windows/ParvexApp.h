#pragma once

#include "ui/windows/Win32.h"

class CParvexDlg;

// The application: initialises the common controls, runs the main window modally and ends
// the program when it closes. It keeps no state of its own; it answers the commands the main
// window passes on (About, Advanced, Help).
class CParvexApp
{
public:
    // The program: returns the exit code, or ends the process itself when workers still run.
    int Run();
    // Runs the main window; false, as the program then ends.
    bool InitInstance();

    // The commands of the menu bar that the main window has no entry for.
    static void OnCmdMsg(int command, CParvexDlg& mainDlg);
    static void OnAppAbout(HWND owner);
};
