#pragma once

#include <string>

// The desktop shell's open operation, without an owner window or a working directory.
namespace platform
{
// Show commands, with the values the Windows shell gives them. Linux window managers take no
// such request from the starting program, so there they are carried along and ignored.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMAXIMIZED = 3;

struct ShellRequest
{
    std::string verb;       // empty: the file's default action
    std::string file;       // a document or address to open, or a program to start
    std::string parameters; // handed to a program that is started; empty for none
    int showCommand = SW_SHOWNORMAL;

    bool operator==(const ShellRequest&) const = default;
};

// Hands the request to the shell and returns at once, without waiting for what it starts.
// True when the shell took it; what then becomes of it is not followed up.
//
// On Linux: the verb "open" with no parameters opens the file with `xdg-open`. A request with
// no verb, or with parameters, starts the file as a program, and a non-empty parameter text
// reaches it whole as its one argument. No shell ever reads the file or the parameters. An
// empty file, or another verb, is refused.
bool ShellOpen(const ShellRequest& request);
} // namespace platform
