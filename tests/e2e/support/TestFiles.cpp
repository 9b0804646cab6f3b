#include "e2e/support/Process.h"
#include "e2e/support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <sstream>

// The parts of the test folders and files that every system shares; the folder's making is
// TempDir.cpp's (POSIX) and TempDirWindows.cpp's.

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

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
