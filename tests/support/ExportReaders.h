#pragma once

#include <string>
#include <vector>

// Readers for what the program exports, so tests can compare it with the devices.

// Latin-1 bytes from the UTF-8 text a JSON parser gives back.
std::string Latin1(const std::string& utf8);

// The UTF-8 of Latin-1 bytes: each byte is its own code point.
std::string Utf8FromLatin1(const std::string& latin1);

// True when `text` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(const std::string& text);

// A strict RFC 4180 reader: fields separated by commas, records by CRLF; a field is either
// unquoted (no quote, CR or LF in it) or quoted throughout, with quotes doubled inside. Every
// record must have as many fields as the first. Anything else is malformed: the answer is
// empty and `problem` (when given) says where.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text,
                                              std::string* problem = nullptr);
