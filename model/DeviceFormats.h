#pragma once

#include "discovery/DeviceDescription.h"
#include "search/DeviceList.h"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace model
{
// The device list as text for people and for scripts. Columns, in this order:
// ipaddr, netmask, gateway (dotted), iptype, kind (numbers), macaddr, desc, type, sn (texts).
// Device texts are bytes as the devices sent them, read as Latin-1. Every format but JSON is
// UTF-8 of that reading, and shows a control character (0x00-0x1F, 0x7F, 0x80-0x9F) as \xNN,
// so that no device can move a terminal's cursor or hide text in a file.

// One device as a JSON object on one line: {"ipaddr": "10.0.0.5", ...}; every byte outside
// printable ASCII is written as \u00XX. The texts stay exact: this is the format for scripts.
std::string FormatDeviceJson(const Device_Description& device);

// The JSON value of one column of a device, as the object above writes it: a string for the
// addresses and the texts, a number for iptype and kind; "null" for a name that is no column.
std::string DeviceJsonValue(const Device_Description& device, std::string_view column);

// The text of one column as the table shows it; "" for a name that is no column.
std::string DeviceTableValue(const Device_Description& device, std::string_view column);

// The width of a UTF-8 text in characters, as the table lines its columns up.
std::size_t TableTextWidth(std::string_view utf8);

// Starts the window's export, so that a spreadsheet on Windows reads the file as UTF-8.
inline constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// A header row and one row per device, quoted as RFC 4180 says, lines ended by CRLF. Line
// breaks and tabs stay as they are (quoting carries them); every other control character is
// shown as \xNN. A cell that begins with =, +, -, @, a tab or a carriage return gets a leading
// apostrophe, so a spreadsheet never takes a device's text for a formula.
std::string FormatDevicesCsv(const std::vector<Device_Description>& devices);

// What every window's "Export Device List..." saves: the CSV after the UTF-8 mark, which tells
// a spreadsheet on Windows that the file is UTF-8, not the local code page. (The command line's
// CSV has no mark: scripts read it.)
std::string FormatDeviceListExport(const std::vector<Device_Description>& devices);

// One device's fields as labelled lines, for the clipboard; every control character of a
// device text is shown as \xNN, so a text cannot start a line of its own.
std::string FormatDeviceDetails(const Device_Description& device);

// A moment in UTC, ISO 8601 with milliseconds: "2026-12-18T04:50:01.123Z".
std::string FormatUtcTime(std::chrono::system_clock::time_point time);

// The command line's search: each device's columns, then what the search learnt of it.
// JSON: one array of objects, with "conflicts_with", a list of {"ipaddr", "macaddr"} of the
// listed devices it conflicts with, "on_local_network", true or false, "answering", true or
// false, and "last_answer", the time of its last reply (FormatUtcTime) or null when nobody
// followed its answers. CSV: the columns conflicts_with (in words, as the window's marks say
// it), on_local_network and answering (yes or no), last_answer (as in JSON, or empty).
// The table: aligned columns, control characters and the backslash shown as \xNN, with
// "Conflicts With", "On Local Network", "Answering" and "Last Answer" the same way.
std::string FormatListedDevicesJson(const std::vector<ListedDevice>& devices);
// One object of that array, on one line.
std::string FormatListedDeviceJson(const ListedDevice& listed);
std::string FormatListedDevicesCsv(const std::vector<ListedDevice>& devices);
std::string FormatListedDevicesTable(const std::vector<ListedDevice>& devices);

// One device text as UTF-8 with every control character shown as \xNN, except those in
// `kept`.
std::string VisibleDeviceText(std::string_view latin1, std::string_view kept = {});
} // namespace model
