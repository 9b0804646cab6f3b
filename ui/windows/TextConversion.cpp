/*
 * Converts between the wide text of the Windows API and Latin-1, UTF-8 or ANSI bytes. Latin-1 is
 * mapped one character at a time in plain code; the others go through the system, which is asked
 * for the length first and then for the text.
 */
#include "ui/windows/TextConversion.h"

#include "ui/windows/Win32.h"

namespace
{
std::wstring WidenCodePage(UINT codePage, std::string_view text)
{
    // The system call treats a length of 0 as an error, so empty text is answered here. If the
    // conversion fails, the result is empty as well.
    if (text.empty())
        return {};
    const int length =
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0)
        ::MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                              length);
    return wide;
}
} // namespace

std::wstring WidenLatin1(std::string_view bytes)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char c : bytes)
    {
        if (c == '\0')
            break;
        // Through unsigned char first: where char is signed, byte E9 is -23 and would widen to
        // U+FFE9 instead of U+00E9.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    }
    return wide;
}

std::string NarrowToLatin1(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (const wchar_t c : text)
        bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    return bytes;
}

std::wstring WidenUtf8(std::string_view utf8)
{
    return WidenCodePage(CP_UTF8, utf8);
}

std::string NarrowToUtf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                              length, nullptr, nullptr);
    return utf8;
}

std::wstring WidenAnsi(std::string_view ansi)
{
    return WidenCodePage(CP_ACP, ansi);
}
