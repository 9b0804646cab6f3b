#pragma once

#include <QString>

class QWidget;

// The Help command (F1): the help page in a message box.
void ShowProgramHelp(QWidget* owner);

// A warning box over `owner`, with the program's name as caption and an OK button; the text is
// shown as it is, never as markup.
void ShowWarning(QWidget* owner, const QString& text);

// The program's name as message boxes show it in their caption: the program file's name
// without its extension.
QString ApplicationName();
