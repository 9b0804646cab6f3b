#include "ui/windows/ProgramHelp.h"

#include "model/ProgramHelp.h"
#include "model/ResourceIds.h"
#include "ui/windows/TemplateDialog.h"

#include <string>

void ShowProgramHelp(HWND owner)
{
    // F1 reaches a window twice: as the key, and as the WM_HELP that the system makes of it
    // while the first box is up. One press, one box.
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    // The help text separates lines by '\n'; a message box wants "\r\n".
    std::string text;
    for (const char* c = ProgramHelpText(); *c; ++c)
    {
        if (*c == '\n')
            text += '\r';
        text += *c;
    }
    const std::string caption = CTemplateDialog::ApplicationName() + PROGRAM_HELP_CAPTION_SUFFIX;
    MSGBOXPARAMSA box{};
    box.cbSize = sizeof box;
    box.hwndOwner = owner;
    box.hInstance = ::GetModuleHandleW(nullptr);
    box.lpszText = text.c_str();
    box.lpszCaption = caption.c_str();
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEA(IDR_MAINFRAME);
    ::MessageBoxIndirectA(&box);
    showing = false;
}
