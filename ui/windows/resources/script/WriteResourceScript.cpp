// Writes the part of parvex.exe's resource script that the window model decides: the icon, the
// main window's menu bar from the model's menu table, and the system-menu About item's text,
// each under the model's identifier. Built for the machine that builds, and run there.
//   parvex-resource-script ICON_FILE OUTPUT_FILE

#include "model/DialogTemplates.h"
#include "model/ResourceIds.h"

#include <fstream>
#include <iostream>
#include <string>

namespace
{
// A resource script's string: in quotes, with a quote written twice.
std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

void WriteMenu(std::ostream& out, const model::DialogTemplate& dialog)
{
    out << dialog.nMenuId << " MENU\nBEGIN\n";
    const char* openPopup = nullptr;
    for (const model::MenuItemTemplate& item : dialog.menu)
    {
        if (!openPopup || std::string(openPopup) != item.pszPopup)
        {
            if (openPopup)
                out << "    END\n";
            out << "    POPUP " << Quoted(item.pszPopup) << "\n    BEGIN\n";
            openPopup = item.pszPopup;
        }
        out << "        MENUITEM " << Quoted(item.pszItem) << ", " << item.nCommand << "\n";
    }
    if (openPopup)
        out << "    END\n";
    out << "END\n";
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: parvex-resource-script ICON_FILE OUTPUT_FILE\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << "// Written by parvex-resource-script from the window model; do not edit.\n\n";
    out << IDR_MAINFRAME << " ICON " << Quoted(argv[1]) << "\n\n";
    WriteMenu(out, model::MainDialogTemplate());
    out << "\nSTRINGTABLE\nBEGIN\n    " << IDS_ABOUTBOX << ' ' << Quoted(IDS_ABOUTBOX_TEXT)
        << "\nEND\n";
    out.close();
    if (!out)
    {
        std::cerr << "parvex-resource-script: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
