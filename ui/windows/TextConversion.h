#pragma once

#include <string>
#include <string_view>

// Every text this window shows, reads or writes goes through the wide API, so that it looks the
// same on every PC whatever its code page. Device texts are bytes read as Latin-1 (byte N is
// U+00NN), as the Qt window and every export read them; the model's formats are UTF-8.

// Latin-1 bytes as UTF-16; like a C string they end at the first zero byte.
std::wstring WidenLatin1(std::string_view bytes);
// Back to Latin-1 bytes; a character beyond U+00FF becomes '?', as the Qt window reads it.
std::string NarrowToLatin1(std::wstring_view text);
// UTF-8 (the model's formats) as UTF-16.
std::wstring WidenUtf8(std::string_view utf8);
// UTF-16 as UTF-8, for the model's texts and paths.
std::string NarrowToUtf8(std::wstring_view text);
// A text in the system's ANSI code page (what the narrow system calls give) as UTF-16.
std::wstring WidenAnsi(std::string_view ansi);
