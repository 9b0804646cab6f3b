#pragma once

#include <QString>

class QWidget;

// The Help command (F1): the help page in a message box.
void ShowProgramHelp(QWidget* owner);

// The program's name as message boxes show it in their caption: the program file's name
// without its extension.
QString ApplicationName();
