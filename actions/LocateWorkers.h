#pragma once

#include "actions/ActionResult.h"
#include "search/DeviceList.h"

#include <cstdint>
#include <memory>
#include <string>

class CBroadcastPlan;
class CParvexState;

// Shown by Execute and by the T5 worker when the device list holds no selected device.
inline constexpr const char* NO_DEVICES_TO_LOCATE = "No Devices Available to locate";
// Followed by the device's description once a T5 device acknowledged its locate request.
inline constexpr const char* T5_BLINKING = "LEDs blinking on: ";

// The handlers of the action table: each starts its worker for `device`, the one selected at
// the click, and returns 1 at once, without looking at whether the worker started.
std::int32_t StartLocateT5Worker(CParvexState* state, const DeviceIdentity& device);
std::int32_t StartLocateCorvaneWorker(CParvexState* state, const DeviceIdentity& device);

// What a T5 worker is given: the window's state and the device to locate.
struct LocateOrder
{
    std::shared_ptr<CParvexState> state;
    DeviceIdentity device;
};

// The window's T5 worker: actions::LocateListedT5 with the order's state and device. `order` is
// a LocateOrder.
unsigned LocateT5ThreadProc(void* order);

// Only tells the user that the blink is starting; sends nothing. Returns 1.
unsigned LocateCorvaneThreadProc(void* state);

namespace actions
{
// Copies `device` from the list wherever it stands now, shows that the blink is starting,
// locates it with LocateDevice and shows the outcome. 1 when a request was attempted, 0 when
// the device could not be read: the list is empty, or the device has left it since it was
// selected, which the status line says.
unsigned LocateListedT5(CParvexState* state, const DeviceIdentity& device);

// Sends a locate request for the T5 device at `ipaddr` to port `port` of the destination of
// attempt 0 of `plan`, on the calling thread, and waits up to 2 seconds for the device to send
// it back: Acknowledged, NotAcknowledged or SendFailed.
ActionResult LocateDevice(CBroadcastPlan& plan, std::uint16_t port, std::uint32_t ipaddr);

// The status line's text of a locate of the device described by `desc` that ended with
// `result`.
std::string LocateResultText(const ActionResult& result, const std::string& desc);
} // namespace actions
