#include "e2e/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

CTempDir::CTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "parvex-e2e-XXXXXX").string();
    std::vector<char> room(pattern.begin(), pattern.end());
    room.push_back('\0');
    if (::mkdtemp(room.data()))
        m_strPath = room.data();
    m_bKeep = std::getenv("PARVEX_KEEP_TEST_FILES") != nullptr;
}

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
