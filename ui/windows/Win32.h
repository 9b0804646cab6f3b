#pragma once

// The Windows headers as this window uses them; the Windows functions are called by their
// explicit names (::SetDlgItemTextW) beside the window operations of the same names.
#include "platform/WindowsHeaders.h"

#include <commctrl.h>
