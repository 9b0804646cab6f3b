#pragma once

// The Windows API headers, included before anything declares the window operations. user32
// makes SetDlgItemText and GetDlgItemText macros of its A and W functions, which would rename
// the operations of those names in the files that see them and not in the others. They are
// undone here, and as the headers guard against a second inclusion nothing defines them again,
// whichever of these headers a file includes first.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#undef SetDlgItemText
#undef GetDlgItemText
#endif
