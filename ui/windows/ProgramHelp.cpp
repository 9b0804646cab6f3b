#include "ui/windows/ProgramHelp.h"

#include "model/ProgramHelp.h"
#include "model/ResourceIds.h"
#include "ui/windows/TemplateDialog.h"
#include "ui/windows/TextConversion.h"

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
    std::wstring text;
    for (const wchar_t c : WidenLatin1(model::ProgramHelpText()))
    {
        if (c == L'\n')
            text += L'\r';
        text += c;
    }
    const std::wstring caption =
        CTemplateDialog::ApplicationName() + WidenLatin1(model::PROGRAM_HELP_CAPTION_SUFFIX);
    MSGBOXPARAMSW box{};
    box.cbSize = sizeof box;
    box.hwndOwner = owner;
    box.hInstance = ::GetModuleHandleW(nullptr);
    box.lpszText = text.c_str();
    box.lpszCaption = caption.c_str();
    box.dwStyle = MB_OK | MB_USERICON;
    box.lpszIcon = MAKEINTRESOURCEW(IDR_MAINFRAME);
    ::MessageBoxIndirectW(&box);
    showing = false;
}
