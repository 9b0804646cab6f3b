#include "platform/SocketLibrary.h"

#ifdef _WIN32
#include <winsock2.h>
#endif

#include <mutex>

namespace platform
{
namespace
{
// The test of the count and the start-up (or the clean-up) happen as one step.
std::mutex g_Lock;
int s_nShareCount = 0;
int s_nStartCount = 0;
int s_nCleanupCount = 0;
int s_nStartResult = 0;

int StartLibrary()
{
#ifdef _WIN32
    WSADATA data; // nothing reads it
    return ::WSAStartup(MAKEWORD(2, 2), &data);
#else
    return 0;
#endif
}

void CleanupLibrary()
{
#ifdef _WIN32
    ::WSACleanup();
#endif
}
} // namespace

CSocketLibrary::CSocketLibrary()
{
    const std::lock_guard lock(g_Lock);
    if (s_nShareCount++ == 0)
    {
        s_nStartResult = StartLibrary();
        ++s_nStartCount;
    }
    m_nStartResult = s_nStartResult;
}

CSocketLibrary::~CSocketLibrary()
{
    const std::lock_guard lock(g_Lock);
    if (--s_nShareCount == 0)
    {
        // A start-up that failed left nothing to clean up.
        if (s_nStartResult == 0)
            CleanupLibrary();
        ++s_nCleanupCount;
    }
}

int CSocketLibrary::ShareCount()
{
    const std::lock_guard lock(g_Lock);
    return s_nShareCount;
}

int CSocketLibrary::StartCount()
{
    const std::lock_guard lock(g_Lock);
    return s_nStartCount;
}

int CSocketLibrary::CleanupCount()
{
    const std::lock_guard lock(g_Lock);
    return s_nCleanupCount;
}
} // namespace platform
