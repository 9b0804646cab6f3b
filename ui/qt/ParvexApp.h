#pragma once

#include <memory>
#include <optional>

class CParvexDlg;
class QWidget;

// The application: starts the toolkit, runs the main window modally and ends the program
// when it closes. It keeps no state of its own; it answers the commands the main window
// passes on (About, Advanced, Help).
class CParvexApp
{
public:
    // The program: returns the exit code, or ends the process itself when workers still run.
    int Run(int argc, char** argv);
    // --version and --help (the only argument): prints the answer and returns the exit code;
    // nothing for any other command line, which is the toolkit's.
    static std::optional<int> AnswerInformationOption(int argc, char** argv);
    // Runs the main window; false, as the program then ends.
    bool InitInstance();

    // The commands of the menu bar and F1 that the main window has no entry for.
    static void OnCmdMsg(int command, CParvexDlg& mainDlg);
    static void OnAppAbout(QWidget* owner);
};
