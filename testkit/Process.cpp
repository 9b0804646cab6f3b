#include "testkit/Process.h"

#include <fstream>
#include <sstream>

// What every system shares; the child itself is posix/ProcessPosix.cpp's and
// windows/ProcessWindows.cpp's.

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
