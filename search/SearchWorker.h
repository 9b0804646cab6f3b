#pragma once

// The program's main loop: cycle after cycle it sends a search request, lists every new
// device and reports on the status line, until the stop flag is read at the end of a cycle.
// `window` is the CParvexState it was started with; returns 1.
unsigned SearchThreadProc(void* window);

constexpr int SEARCH_RETRY_PAUSE_MS = 5000;
