#pragma once

#include <functional>

namespace platform
{
// Runs `body` on a new thread that nobody joins; the thread owns `body` and destroys it when
// done. False when no thread could be started: `body` has then not run and never will.
//
// On Windows the thread is a native one: there the C++ library's detached threads (mingw-w64's
// winpthreads) now and then never run at all, so a worker would be counted as live forever.
bool StartDetachedThread(std::function<void()> body);
} // namespace platform
