#pragma once

#include "platform/ShellOpen.h"

#include <functional>
#include <string>

// What opening a device's web page needs of the desktop: the shell's open operation and the
// command registered for http addresses. The desktop's own by default; tests put fakes here to
// see exactly what would be started, without starting a browser.
struct BrowserServices
{
    std::function<bool(const platform::ShellRequest& request)> shellOpen;
    std::function<std::string()> readRegisteredCommand;
};

// The real ones: platform::ShellOpen and platform::ReadRegisteredHttpCommand.
const BrowserServices& DesktopBrowserServices();
