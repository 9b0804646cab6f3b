#pragma once

// A share of the process-wide socket library. The first live share starts the library and the
// last one cleans it up; a share taken afterwards starts it again. Every part of the program
// that makes socket calls holds one for as long as it does (a no-op where the system needs no
// start-up). Shares may be taken and given back on any thread.
namespace platform
{
class CSocketLibrary
{
public:
    CSocketLibrary();
    ~CSocketLibrary();
    CSocketLibrary(const CSocketLibrary&) = delete;
    CSocketLibrary& operator=(const CSocketLibrary&) = delete;

    // 0 when the library is usable; otherwise the system's error code of its start-up. Nobody
    // needs to look: a failed start-up also shows as a failed socket creation.
    int StartResult() const { return m_nStartResult; }

    // Live shares, and how often the library was started and cleaned up, for tests.
    static int ShareCount();
    static int StartCount();
    static int CleanupCount();

private:
    int m_nStartResult = 0;
};
} // namespace platform
