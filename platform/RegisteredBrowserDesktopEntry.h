#pragma once

// The pieces of the Linux lookup of the registered browser that read no system state, so that
// each can be tried on its own: where desktop entries live, which names are acceptable, the
// Exec line of an entry, and the command text made from it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::desktop
{
// The folders searched for a desktop entry, most important first, each ending in
// "/applications/": $XDG_DATA_HOME (or $HOME/.local/share), then every folder of
// $XDG_DATA_DIRS (or /usr/local/share:/usr/share). A null or empty value counts as unset;
// relative folders are ignored, as the base-directory rules ask.
std::vector<std::string> ApplicationFolders(const char* dataHome, const char* home,
                                            const char* dataDirs);

// True for a name that can only be a file directly inside an applications folder: not empty,
// and no '/', "..", blank or control character.
bool IsPlainEntryName(std::string_view name);

// The first line of a helper's output with the line end and trailing blanks cut off.
std::string FirstLine(std::string_view output);

// The value of the Exec key of the [Desktop Entry] group, with the value escapes (\s \n \t \r
// \\) undone; nothing when the group or the key is missing.
std::optional<std::string> FindExec(std::string_view entry);

// The command text the browser path rule expects: the Exec line's program in double quotes,
// then a blank and the rest of the line. `resolve` turns a program name without '/' into a
// path. Empty when the line names no program, or its program holds a double quote, which the
// quoted form could not carry.
std::string QuotedCommand(std::string_view exec,
                          const std::function<std::string(const std::string&)>& resolve);

// The first executable regular file named `program` in the folders of `path` (a PATH value);
// `program` itself when there is none.
std::string FindOnPath(const std::string& program, const char* path);
} // namespace platform::desktop
