#include "platform/RegisteredBrowser.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace platform
{
namespace
{
class CRegistryKey
{
public:
    CRegistryKey(HKEY parent, const char* subkey)
    {
        if (::RegOpenKeyExA(parent, subkey, 0, KEY_READ, &m_hKey) != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CRegistryKey()
    {
        if (m_hKey)
            ::RegCloseKey(m_hKey);
    }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};
} // namespace

std::string ReadRegisteredHttpCommand()
{
    const CRegistryKey key(HKEY_CLASSES_ROOT, "http\\shell\\open\\command");
    if (!key.Get())
        return {};
    DWORD size = 0;
    if (::RegQueryValueExA(key.Get(), nullptr, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    std::vector<char> value(size);
    // A value that grew since its size was asked for fails here, and counts as none.
    if (::RegQueryValueExA(key.Get(), nullptr, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
        return {};
    // Whatever its type, the value is read as text: its bytes up to the first zero byte, and
    // never past the size read, since a value need not end with a zero byte at all.
    const std::string_view text(value.data(), std::min<std::size_t>(size, value.size()));
    return std::string(text.substr(0, text.find('\0')));
}
} // namespace platform
