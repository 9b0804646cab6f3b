#pragma once

#include <string>

class CParvexState;

// True once the main window has gone: from then on an action worker writes nothing to it and
// sends nothing more, and simply ends.
bool IsWindowGone(CParvexState* state);

// Replaces the status line (1005) with `text`, unless the window has gone.
void ShowStatus(CParvexState* state, const std::string& text);
