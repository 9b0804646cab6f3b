#pragma once

// How the command line writes to its console, where the systems differ.

// True when standard error is a console on which the status line can be redrawn in place with
// "\r\033[K". The answer is worked out once and then kept, so the line is begun and ended alike.
bool StatusLineIsLive();

// Standard output carries JSON and CSV that scripts read: its bytes are written as they are,
// with "\n" line ends, and no system turns them into anything else.
void UseBinaryStandardOutput();

// True when standard output is a terminal or console, where people rather than scripts read.
bool StandardOutputIsTerminal();
