#include "ui/windows/DialogTemplateBuffer.h"

#include "ui/windows/ControlStyles.h"
#include "ui/windows/TextConversion.h"

namespace
{
constexpr WORD DLGTEMPLATEEX_VERSION = 1;
constexpr WORD DLGTEMPLATEEX_SIGNATURE = 0xFFFF;
constexpr WORD ORDINAL_MARK = 0xFFFF;
} // namespace

void CDialogTemplateBuffer::DWord(DWORD value)
{
    Word(LOWORD(value));
    Word(HIWORD(value));
}

void CDialogTemplateBuffer::Text(const std::wstring& text)
{
    for (const wchar_t c : text)
        Word(static_cast<WORD>(c));
    Word(0);
}

void CDialogTemplateBuffer::AlignToDWord()
{
    if (m_Words.size() % 2 != 0)
        Word(0);
}

CDialogTemplateBuffer::CDialogTemplateBuffer(const model::DialogTemplate& dialog)
{
    // The header of a DLGTEMPLATEEX.
    Word(DLGTEMPLATEEX_VERSION);
    Word(DLGTEMPLATEEX_SIGNATURE);
    DWord(0); // help id
    DWord(DialogExStyleOf(dialog));
    DWord(DialogStyleOf(dialog));
    Word(static_cast<WORD>(dialog.controls.size()));
    Word(0); // x, y: placed by DS_CENTER or by the owner
    Word(0);
    Word(static_cast<WORD>(dialog.nWidth));
    Word(static_cast<WORD>(dialog.nHeight));
    // The menu bar by its resource: the dialog manager loads it, and sizes the window so that
    // the client area below it keeps the template's size.
    if (dialog.nMenuId != 0)
    {
        Word(ORDINAL_MARK);
        Word(static_cast<WORD>(dialog.nMenuId));
    }
    else
    {
        Word(0);
    }
    Word(0); // the standard dialog class
    Text(WidenLatin1(dialog.pszCaption ? dialog.pszCaption : ""));
    Word(FONT_POINTS);
    Word(FW_NORMAL);
    Word(MAKEWORD(FALSE, DEFAULT_CHARSET)); // italic, character set
    Text(FONT_FACE);

    for (const model::ControlTemplate& control : dialog.controls)
    {
        AlignToDWord();
        const Win32ControlStyle style = ControlStyleOf(control);
        DWord(0); // help id
        DWord(style.dwExStyle);
        DWord(style.dwStyle);
        Word(static_cast<WORD>(control.nLeft));
        Word(static_cast<WORD>(control.nTop));
        Word(static_cast<WORD>(control.nWidth));
        Word(static_cast<WORD>(control.nHeight));
        DWord(static_cast<DWORD>(control.nId));
        Text(style.pszClass);
        if (control.kind == model::ControlKind::Icon)
        {
            Word(ORDINAL_MARK);
            Word(ICON_RESOURCE);
        }
        else
        {
            Text(WidenLatin1(control.pszText ? control.pszText : ""));
        }
        Word(0); // no creation data
    }
}
