#include "testkit/TempDir.h"

#include <filesystem>
#include <fstream>

// What every system shares; the folder's making is posix/TempDirPosix.cpp's and
// windows/TempDirWindows.cpp's.

CTempDir::~CTempDir()
{
    if (m_strPath.empty() || m_bKeep)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_strPath, ignored);
}

std::string CTempDir::Write(const std::string& name, const std::string& content) const
{
    const std::string path = File(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << content;
    return file.flush() ? path : std::string();
}
