#include "ui/qt/ParvexApp.h"

#include "model/ExitWait.h"
#include "model/ResourceIds.h"
#include "model/Version.h"
#include "ui/qt/AboutDlg.h"
#include "ui/qt/PaintThreads.h"
#include "ui/qt/ParvexDlg.h"
#include "ui/qt/ParvexIcon.h"
#include "ui/qt/ProgramHelp.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace
{
const char* const HELP_TEXT =
    "Usage: parvex [--help | --version]\n"
    "Finds the Tessaron encoders on the local network by UDP broadcast (port 61000), lists\n"
    "them, shows the selected device's network settings, opens its web page, and asks it to\n"
    "reset or to blink its LEDs. The window starts searching as soon as it opens; the\n"
    "broadcasts it sends are chosen under Settings > Advanced.\n"
    "\n"
    "Options:\n"
    "  --help     Print this help and exit\n"
    "  --version  Print the version and exit\n"
    "\n"
    "Qt's own options (such as -platform) are accepted as well; nothing else is read.\n";
} // namespace

std::optional<int> CParvexApp::AnswerInformationOption(int argc, char** argv)
{
    if (argc != 2 || !argv[1])
        return std::nullopt;
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::fputs("parvex " PARVEX_VERSION_TEXT "\n", stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0)
    {
        std::fputs(HELP_TEXT, stdout);
        return 0;
    }
    return std::nullopt;
}

int CParvexApp::Run(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they need no display.
    if (const auto answered = AnswerInformationOption(argc, argv))
        return *answered;
    // A desktop scaled to 150 % gets 150 %, not 200 %: sizes and fonts follow the screen's
    // own factor, and the icons come in sizes for it. It must be set before the application.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication app(argc, argv);
    // Message boxes are captioned with the program file's name without its extension.
    if (argc > 0 && argv[0])
        QApplication::setApplicationName(
            QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName());
    QApplication::setWindowIcon(ParvexIcon());
    StartPaintThreads();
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
    // The window has cut every worker off; one may still sit in a reply wait of up to 2 s.
    model::EndAfterWindow(*state);
    return false;
}

void CParvexApp::OnCmdMsg(int command, CParvexDlg& mainDlg)
{
    switch (command)
    {
    case ID_HELP_ABOUT:
        OnAppAbout(&mainDlg);
        break;
    case ID_SETTINGS_ADVANCED:
        mainDlg.Presenter().OnAdvanced();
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
