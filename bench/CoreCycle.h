#pragma once

#include "testkit/RecordingWindow.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

// The stop is read after each device reply, so a benchmark that wants one whole cycle clicks
// "Stop Search" once the burst is listed, or once none came for this long, as a user would.
constexpr std::chrono::milliseconds BURST_QUIET{2500};

// One search cycle of the core with the recording window in place of a window, against a
// simulator on `port` that answers as `count` devices: "Stop Search" once they are listed (or
// quiet for BURST_QUIET); returns the window with every call it took.
std::shared_ptr<CRecordingWindow> OneCoreCycle(std::uint16_t port, std::size_t count);
