#include "cli/ConsoleOutput.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace
{
bool AskForLiveConsole()
{
    // _isatty is true for the NUL device as well; only a console has a console mode.
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || !::GetConsoleMode(error, &mode))
        return false;
    // Consoles before Windows 10 print the escape that clears the line as it is.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
           ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
} // namespace

bool StatusLineIsLive()
{
    static const bool live = AskForLiveConsole();
    return live;
}

void UseBinaryStandardOutput()
{
    // In text mode "\n" would become "\r\n", and a CSV record's own "\r\n" "\r\r\n".
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    // Every text the program prints is UTF-8; a console shows it as such only when told.
    ::SetConsoleOutputCP(CP_UTF8);
}

bool StandardOutputIsTerminal()
{
    // As for standard error: a console has a console mode, the NUL device has none.
    DWORD mode = 0;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return output != INVALID_HANDLE_VALUE && ::GetConsoleMode(output, &mode);
}
