#pragma once

#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"
#include "ui/windows/Win32.h"

#include <string>
#include <vector>

// A dialog template of the window model as an in-memory DLGTEMPLATEEX, ready for
// CreateDialogIndirectParam: 8-point "MS Shell Dlg", the controls in template order with their
// dialog-unit rectangles, classes and styles, and the menu bar by its resource id (the
// program's resources carry it, written from the template's menu table).
class CDialogTemplateBuffer
{
public:
    explicit CDialogTemplateBuffer(const model::DialogTemplate& dialog);

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_Words.data()); }

    static constexpr WORD FONT_POINTS = 8;
    static constexpr const wchar_t* FONT_FACE = L"MS Shell Dlg";
    // The icon control shows this icon resource.
    static constexpr WORD ICON_RESOURCE = IDR_MAINFRAME;

private:
    void Word(WORD value) { m_Words.push_back(value); }
    void DWord(DWORD value);
    void Text(const std::wstring& text);
    void AlignToDWord();

    std::vector<WORD> m_Words;
};
