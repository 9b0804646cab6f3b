/*
 * Makes a uniquely named folder under the system's temporary path; m_strPath is left unset when
 * that fails.
 */
#include "testkit/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

CTempDir::CTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "parvex-test-XXXXXX").string();
    // mkdtemp writes the final name over the X letters, so it needs a writable, terminated buffer.
    std::vector<char> room(pattern.begin(), pattern.end());
    room.push_back('\0');
    if (::mkdtemp(room.data()))
        m_strPath = room.data();
    m_bKeep = std::getenv("PARVEX_KEEP_TEST_FILES") != nullptr;
}
