#include "actions/BrowserLauncher.h"

CBrowserLauncher::CBrowserLauncher(const BrowserServices& services) : m_Services(services) {}

void CBrowserLauncher::OpenInNewWindow(const char* url)
{
    const std::string path = GetBrowserPath();
    if (m_Services.shellOpen)
        m_Services.shellOpen({"", path, url ? url : "", platform::SW_SHOWNORMAL});
}

std::string CBrowserLauncher::GetBrowserPath()
{
    if (!m_strBrowserPath.empty())
        return m_strBrowserPath;
    const std::string value =
        m_Services.readRegisteredCommand ? m_Services.readRegisteredCommand() : std::string();
    // A registry value is read as text up to its first zero byte.
    m_strBrowserPath = value.substr(0, value.find('\0'));
    if (m_strBrowserPath.empty())
        return m_strBrowserPath;
    m_strBrowserPath = CutBrowserPath(m_strBrowserPath);
    return m_strBrowserPath;
}

std::string CutBrowserPath(std::string_view command)
{
    // Only ASCII bytes are looked for; in UTF-8 no byte of a multibyte character is ASCII.
    const std::size_t firstQuote = command.find('"');
    if (firstQuote != std::string_view::npos)
    {
        // The quote that closes the first one, not the last of the whole text: in
        // "C:\Apps\Reader\reader.exe" -url "%1" the program ends at the second quote.
        const std::size_t closingQuote = command.find('"', firstQuote + 1);
        if (closingQuote == std::string_view::npos)
            return std::string(command);
        return std::string(command.substr(firstQuote + 1, closingQuote - firstQuote - 1));
    }
    const std::size_t lastBackslash = command.rfind('\\');
    if (lastBackslash == std::string_view::npos || lastBackslash == 0)
        return std::string(command);
    // A blank in a folder name comes before the last backslash and so does not cut.
    const std::size_t blank = command.find(' ', lastBackslash);
    if (blank == std::string_view::npos)
        return std::string(command);
    return std::string(command.substr(0, blank));
}
