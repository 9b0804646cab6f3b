#pragma once

#include "ui/windows/Win32.h"

#include <chrono>

class CParvexDlg;
class CParvexState;

// The application: initialises the common controls, runs the main window modally and ends
// the program when it closes. It keeps no state of its own; it answers the commands the main
// window passes on (About, Advanced, Help).
class CParvexApp
{
public:
    // How long the program waits, once the window has gone, for workers to end by themselves
    // before it ends anyway; a worker blocked in its 2 s reply wait must not delay the exit.
    static constexpr std::chrono::milliseconds WORKER_GRACE{100};

    // The program: returns the exit code, or ends the process itself when workers still run.
    int Run();
    // Runs the main window; false, as the program then ends.
    bool InitInstance();

    // The commands of the menu bar that the main window has no entry for.
    static void OnCmdMsg(int command, CParvexDlg& mainDlg);
    static void OnAppAbout(HWND owner);

    // After the window has closed: true when every worker ended within WORKER_GRACE.
    static bool WaitBrieflyForWorkers(CParvexState& state);
};
