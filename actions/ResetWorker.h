#pragma once

#include "actions/ActionResult.h"

class CParvexState;

// The reset of the device whose MAC text is typed in edit 1015.

constexpr int RESET_PAUSE_MS = 3000;
// The status text once a reset request went out.
inline constexpr const char* RESET_SENT = "Retry Search - device should appear within 30 seconds";
// Edit 1015 is read into 32 bytes: at most 31 characters and a zero byte.
constexpr int RESET_MAC_BUFFER_SIZE = 32;

// Reads the MAC text, sends one reset request carrying it to the destination of attempt 0 and
// shows, after a 3-second pause, whether it went out. A text longer than the request can
// carry is refused before anything is sent. `parameter` is the CParvexState; returns 1.
unsigned ResetThreadProc(void* parameter);

// What a reset worker does, on the calling thread, with its outcome as a value. When the
// window has gone, or no memory is left for a text, the answer is Refused.
ActionResult ResetDevice(CParvexState* state);
