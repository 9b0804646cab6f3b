#include "e2e/support/Process.h"

#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}
