#include "actions/BrowserServices.h"

#include "platform/RegisteredBrowser.h"

const BrowserServices& DesktopBrowserServices()
{
    static const BrowserServices desktop{&platform::ShellOpen,
                                         &platform::ReadRegisteredHttpCommand};
    return desktop;
}
