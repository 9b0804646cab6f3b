#pragma once

// The Windows headers as this window uses them. The window operations have methods named like
// two Windows functions that the headers turn into macros; the functions are called by their
// explicit names (::SetDlgItemTextW) instead.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commctrl.h>

#undef SetDlgItemText
#undef GetDlgItemText
