#pragma once

#include "actions/BrowserServices.h"

#include <string>
#include <string_view>

// Finds the program registered for http addresses and starts it with one address, in a
// window of its own. Lives for one double-click, so each click reads the registration afresh.
class CBrowserLauncher
{
public:
    explicit CBrowserLauncher(const BrowserServices& services = DesktopBrowserServices());
    CBrowserLauncher(const CBrowserLauncher&) = delete;
    CBrowserLauncher& operator=(const CBrowserLauncher&) = delete;

    // Starts the browser program with `url` as its whole parameter text, in a normal window.
    // An empty path is handed on as it is; what becomes of the start is not followed up.
    void OpenInNewWindow(const char* url);

    // The browser program's path, cut out of the registered command; empty when none is
    // registered. The registration is read only while no path is held.
    std::string GetBrowserPath();

private:
    std::string m_strBrowserPath;
    const BrowserServices& m_Services;
};

// The program's path in a registered command: the text between the first double quote and the
// next one; with no double quote, everything before the first blank after the last backslash
// (one at position 0 counts as none); in every other case the whole command.
std::string CutBrowserPath(std::string_view command);
