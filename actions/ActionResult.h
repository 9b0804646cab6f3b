#pragma once

#include <cstdint>

// How a reset or a locate went, as values for a caller that is not the window.
enum class ActionOutcome
{
    Sent,            // a reset request went out (no answer is awaited)
    SendFailed,      // the request could not be sent
    Acknowledged,    // the device sent the locate request back within 2 seconds
    NotAcknowledged, // a locate request went out and no acknowledgement came
    Refused          // nothing was sent: no device to locate, or a MAC text that does not fit
};

struct ActionResult
{
    ActionOutcome outcome = ActionOutcome::Refused;
    std::uint32_t destination = 0; // where the request went or was meant to go (host order)
};
