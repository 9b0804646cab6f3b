#pragma once

#include <string>

namespace platform
{
// The command the system has registered for opening http addresses, as a program path in
// double quotes (or as the system holds it) followed by its options; empty when there is none
// or it cannot be read. Throws nothing but std::bad_alloc.
//
// Windows: the default value of HKEY_CLASSES_ROOT\http\shell\open\command, its bytes up to the
// first zero byte. Linux: the Exec line of the default web browser's desktop entry, its program
// resolved on PATH and put in double quotes, e.g. "/usr/bin/firefox-esr" %u.
std::string ReadRegisteredHttpCommand();
} // namespace platform
