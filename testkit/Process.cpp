/*
 * Holds the checks made before a child is started, and a whole-file reader.
 */
#include "testkit/Process.h"

#include <fstream>
#include <sstream>

// What every system shares; the child itself is posix/ProcessPosix.cpp's and
// windows/ProcessWindows.cpp's.

bool CProcess::Start(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    m_strError.clear();
    // A positive process id marks an object already used, so each child needs its own CProcess.
    if (m_nPid > 0)
    {
        m_strError = "this process object was started already";
        return false;
    }
    if (argv.empty())
    {
        m_strError = "no program given";
        return false;
    }
    return StartChild(argv, options);
}

std::string ReadTextFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
