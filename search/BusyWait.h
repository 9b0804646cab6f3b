#pragma once

#include "search/CloseSignal.h"

// The workers' pause (5 s after a failed search cycle, 3 s after a reset). It sleeps rather
// than spinning, and ends early when the window closes.
void BusyWait(int ms, const CCloseSignal& closing);
