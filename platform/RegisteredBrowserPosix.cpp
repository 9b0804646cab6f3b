#include "platform/RegisteredBrowser.h"

#include "platform/RegisteredBrowserDesktopEntry.h"
#include "platform/ShellOpenProcess.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace platform
{
namespace
{
// The lookup runs on the window's thread: a helper that hangs must not freeze it for long.
constexpr std::chrono::milliseconds HELPER_TIMEOUT{2000};
constexpr std::size_t HELPER_OUTPUT_LIMIT = 4096;
constexpr std::streamsize ENTRY_SIZE_LIMIT = 1 << 20;

std::optional<std::string> ReadEntry(const std::string& file)
{
    struct stat status
    {
    };
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    std::ifstream stream(file, std::ios::binary);
    if (!stream)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(ENTRY_SIZE_LIMIT), '\0');
    stream.read(text.data(), ENTRY_SIZE_LIMIT);
    text.resize(static_cast<std::size_t>(stream.gcount()));
    return text;
}

std::string ResolveOnPath(const std::string& program)
{
    return desktop::FindOnPath(program, std::getenv("PATH"));
}
} // namespace

std::string ReadRegisteredHttpCommand()
{
    // The desktop's own setting first; the handler of http addresses where the desktop has no
    // setting tool of its own answers.
    const std::vector<std::vector<std::string>> askers = {
        {"xdg-settings", "get", "default-web-browser"},
        {"xdg-mime", "query", "default", "x-scheme-handler/http"},
    };
    const std::vector<std::string> folders = desktop::ApplicationFolders(
        std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), std::getenv("XDG_DATA_DIRS"));
    for (const auto& asker : askers)
    {
        const auto answer = process::RunAndRead(asker, HELPER_OUTPUT_LIMIT, HELPER_TIMEOUT);
        if (!answer)
            continue;
        const std::string name = desktop::FirstLine(*answer);
        if (!desktop::IsPlainEntryName(name))
            continue;
        for (const std::string& folder : folders)
        {
            const auto entry = ReadEntry(folder + name);
            if (!entry)
                continue;
            // The first entry of a name hides those of the same name in later folders.
            const auto exec = desktop::FindExec(*entry);
            std::string command = exec ? desktop::QuotedCommand(*exec, ResolveOnPath) : "";
            if (!command.empty())
                return command;
            break;
        }
    }
    return {};
}
} // namespace platform
