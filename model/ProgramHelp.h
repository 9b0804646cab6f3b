#pragma once

namespace model
{
// The Help command (F1): a short page on what each control of the program does. Plain text,
// lines separated by '\n'; each window shows it in a message box of its own.
const char* ProgramHelpText();

// The message box caption of the help page, after the program's name.
constexpr const char* PROGRAM_HELP_CAPTION_SUFFIX = " Help";
} // namespace model
