#pragma once

#include <string>
#include <vector>

// Readers for what the command line exports, so tests can compare it with the devices.

// Latin-1 bytes from the UTF-8 text a JSON parser gives back.
std::string Latin1(const std::string& utf8);

// A small RFC 4180 reader: fields, quotes doubled inside quoted fields, CRLF between records.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text);
