#pragma once

// The Windows API headers for every file that also sees the window operations. user32 makes
// SetDlgItemText and GetDlgItemText macros of its A and W functions, which would rename the
// operations of those names in the files that see them and not in the others. Included only
// through here, the headers are always followed by the undoing, and as they guard against a
// second inclusion nothing defines the macros again, whatever the order of a file's includes.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef SetDlgItemText
#undef GetDlgItemText
#endif
