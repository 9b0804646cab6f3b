#pragma once

#include <string>

namespace platform
{
#ifdef _WIN32
// Windows' own words for a GetLastError or WSAGetLastError code, without the line break that
// ends them; "error N" where the system has no words for N.
std::string SystemErrorText(unsigned long code);
#endif
} // namespace platform
