#pragma once

#include "actions/ActionResult.h"

#include <cstdint>
#include <string>

class CBroadcastPlan;
class CParvexState;

// The reset of the device named by a MAC text.

constexpr int RESET_PAUSE_MS = 3000;
// The status text once a reset request went out.
inline constexpr const char* RESET_SENT = "Retry Search - device should appear within 30 seconds";
// Edit 1015 is read into 32 bytes: at most 31 characters and a zero byte.
constexpr int RESET_MAC_BUFFER_SIZE = 32;

// The window's reset worker: reads the MAC text of edit 1015, shows that it is sending, resets
// the device with actions::ResetDevice and shows, after a 3-second pause, whether the request
// went out. A text that does not fit the request is refused at once. `state` is the
// CParvexState; returns 1.
unsigned ResetThreadProc(void* state);

namespace actions
{
// Sends one reset request carrying `mac` to port `port` of the destination of attempt 0 of
// `plan`, on the calling thread, and says whether it went out. A MAC text longer than the
// request can carry is Refused: nothing is sent and no destination is taken.
ActionResult ResetDevice(CBroadcastPlan& plan, std::uint16_t port, const std::string& mac);

// The status line's text of a reset of `mac` that ended with `result`.
std::string ResetResultText(const ActionResult& result, const std::string& mac);
} // namespace actions
