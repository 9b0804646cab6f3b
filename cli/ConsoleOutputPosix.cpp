#include "cli/ConsoleOutput.h"

#include <unistd.h>

bool StatusLineIsLive()
{
    static const bool live = ::isatty(STDERR_FILENO) != 0;
    return live;
}

void UseBinaryStandardOutput()
{
    // POSIX streams never change line ends.
}

bool StandardOutputIsTerminal()
{
    return ::isatty(STDOUT_FILENO) != 0;
}
