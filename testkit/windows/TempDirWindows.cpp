#include "testkit/TempDir.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

// CTempDir on Windows, which has no mkdtemp: a name made of the process id and a count, taken
// only if the folder did not exist yet.

namespace
{
std::atomic<unsigned> g_nCount{0};
constexpr int ATTEMPTS = 100;
} // namespace

CTempDir::CTempDir()
{
    std::error_code failure;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failure);
    if (failure)
        return;
    for (int attempt = 0; attempt < ATTEMPTS && m_strPath.empty(); ++attempt)
    {
        const std::filesystem::path folder =
            base / ("parvex-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(g_nCount++) + "-" + std::to_string(::GetTickCount()));
        if (std::filesystem::create_directory(folder, failure))
            m_strPath = folder.string();
    }
    m_bKeep = std::getenv("PARVEX_KEEP_TEST_FILES") != nullptr;
}
