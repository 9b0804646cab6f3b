#include "platform/RegisteredBrowserDesktopEntry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

namespace platform::desktop
{
namespace
{
constexpr std::string_view BLANKS = " \t";
constexpr std::string_view DEFAULT_DATA_DIRS = "/usr/local/share:/usr/share";
constexpr std::string_view DEFAULT_PATH = "/usr/local/bin:/usr/bin:/bin";

bool IsSet(const char* value)
{
    return value && *value;
}

std::string_view TrimEnd(std::string_view text)
{
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string_view TrimStart(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(BLANKS);
    return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

template <typename Visit> void ForEachPart(std::string_view list, char separator, Visit visit)
{
    while (true)
    {
        const std::size_t end = list.find(separator);
        visit(list.substr(0, end));
        if (end == std::string_view::npos)
            return;
        list.remove_prefix(end + 1);
    }
}

void AddFolder(std::vector<std::string>& folders, std::string_view base, std::string_view below)
{
    if (base.empty() || base.front() != '/')
        return;
    std::string folder(base);
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder.append(below).append("/applications/");
    folders.push_back(std::move(folder));
}

// The escapes of a desktop-entry value: the letter after the backslash, and what it stands for.
constexpr std::array<std::pair<char, char>, 5> VALUE_ESCAPES = {
    {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}}};

// Undoes the escapes of a desktop-entry value; any other backslash stays for the Exec quoting.
std::string UndoValueEscapes(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] != '\\' || i + 1 == value.size())
        {
            text.push_back(value[i]);
            continue;
        }
        const auto escape =
            std::find_if(VALUE_ESCAPES.begin(), VALUE_ESCAPES.end(),
                         [letter = value[i + 1]](const auto& row) { return row.first == letter; });
        if (escape != VALUE_ESCAPES.end())
            text.push_back(escape->second);
        else
            text.append(value.substr(i, 2));
        ++i;
    }
    return text;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}
} // namespace

std::vector<std::string> ApplicationFolders(const char* dataHome, const char* home,
                                            const char* dataDirs)
{
    std::vector<std::string> folders;
    if (IsSet(dataHome) && dataHome[0] == '/')
        AddFolder(folders, dataHome, "");
    else if (IsSet(home))
        AddFolder(folders, home, "/.local/share");
    ForEachPart(IsSet(dataDirs) ? std::string_view(dataDirs) : DEFAULT_DATA_DIRS, ':',
                [&](std::string_view folder) { AddFolder(folders, folder, ""); });
    return folders;
}

bool IsPlainEntryName(std::string_view name)
{
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
        return false;
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::string FirstLine(std::string_view output)
{
    return std::string(TrimEnd(TrimStart(output.substr(0, output.find('\n')))));
}

std::optional<std::string> FindExec(std::string_view entry)
{
    bool inMainGroup = false;
    std::optional<std::string> exec;
    ForEachPart(entry, '\n',
                [&](std::string_view line)
                {
                    line = TrimEnd(line);
                    if (exec || line.empty() || line.front() == '#')
                        return;
                    if (line.front() == '[')
                    {
                        inMainGroup = line == "[Desktop Entry]";
                        return;
                    }
                    const std::size_t equals = line.find('=');
                    if (!inMainGroup || equals == std::string_view::npos)
                        return;
                    // Blanks around the equals sign do not belong to the key or the value.
                    if (TrimEnd(line.substr(0, equals)) == "Exec")
                        exec = UndoValueEscapes(TrimStart(line.substr(equals + 1)));
                });
    return exec;
}

std::string QuotedCommand(std::string_view exec,
                          const std::function<std::string(const std::string&)>& resolve)
{
    exec = TrimStart(exec);
    std::string program;
    std::size_t next = 0;
    if (!exec.empty() && exec.front() == '"')
    {
        // Inside double quotes a backslash escapes only " ` $ and itself.
        bool closed = false;
        for (next = 1; next < exec.size() && !closed; ++next)
        {
            const char c = exec[next];
            if (c == '\\' && next + 1 < exec.size() &&
                std::string_view("\"`$\\").find(exec[next + 1]) != std::string_view::npos)
                program.push_back(exec[++next]);
            else if (c == '"')
                closed = true;
            else
                program.push_back(c);
        }
        if (!closed)
            return {};
    }
    else
    {
        next = std::min(exec.find_first_of(BLANKS), exec.size());
        program.assign(exec.substr(0, next));
    }
    if (program.empty() || program.find('"') != std::string::npos)
        return {};
    if (program.find('/') == std::string::npos && resolve)
    {
        std::string path = resolve(program);
        if (!path.empty())
            program = std::move(path);
    }
    std::string command = "\"" + program + "\"";
    const std::string_view rest = TrimStart(exec.substr(next));
    if (!rest.empty())
        command.append(" ").append(rest);
    return command;
}

std::string FindOnPath(const std::string& program, const char* path)
{
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    std::string found;
    // Relative PATH folders are passed over: the current folder is nobody's browser.
    ForEachPart(IsSet(path) ? std::string_view(path) : DEFAULT_PATH, ':',
                [&](std::string_view folder)
                {
                    if (!found.empty() || folder.empty() || folder.front() != '/')
                        return;
                    std::string candidate(folder);
                    if (candidate.back() != '/')
                        candidate.push_back('/');
                    candidate.append(program);
                    if (IsExecutableFile(candidate))
                        found = std::move(candidate);
                });
    return found.empty() ? program : found;
}
} // namespace platform::desktop
