#pragma once

#include "actions/ActionResult.h"

#include <cstdint>

class CParvexState;

// Shown by Execute and by the T5 worker when the device list holds no selected device.
inline constexpr const char* NO_DEVICES_TO_LOCATE = "No Devices Available to locate";
// Followed by the device's description once a T5 device acknowledged its locate request.
inline constexpr const char* T5_BLINKING = "LEDs blinking on: ";

// The handlers of the action table: each starts its worker and returns 1 at once, without
// looking at whether the worker started.
std::int32_t StartLocateT5Worker(CParvexState* state);
std::int32_t StartLocateCorvaneWorker(CParvexState* state);

// Copies the selected device, sends it a locate request and waits up to 2 seconds for the
// acknowledgement. 1 when a request was attempted, 0 when no device could be read.
unsigned LocateT5ThreadProc(void* parameter);

// What the T5 worker does, on the calling thread, with its outcome as a value: Refused when no
// device could be read (or the window has gone), and nothing was sent.
ActionResult LocateT5Device(CParvexState* state);

// Only tells the user that the blink is starting; sends nothing. Returns 1.
unsigned LocateCorvaneThreadProc(void* parameter);
