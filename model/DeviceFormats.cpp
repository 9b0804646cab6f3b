#include "model/DeviceFormats.h"

#include "search/DeviceList.h"
#include "search/DeviceMarks.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace model
{
namespace
{
constexpr std::array<const char*, 9> COLUMNS = {"ipaddr",  "netmask", "gateway", "iptype", "kind",
                                                "macaddr", "desc",    "type",    "sn"};

std::array<std::string, 9> Cells(const Device_Description& device)
{
    return {FormatAddress(device.ipaddr),
            FormatAddress(device.netmask),
            FormatAddress(device.gateway),
            std::to_string(device.iptype),
            std::to_string(device.kind),
            device.macaddr,
            device.desc,
            device.type,
            device.sn};
}

bool IsPrintableAscii(unsigned char c)
{
    return c >= 0x20 && c < 0x7F;
}

// C0, DEL and C1: what a terminal may act on rather than show.
bool IsControl(unsigned char c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

void AppendEscape(std::string& out, unsigned char c)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", c);
    out += escape;
}

// A Latin-1 byte is its own code point.
void AppendUtf8(std::string& out, unsigned char c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
        return;
    }
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

std::size_t DisplayWidth(const std::string& utf8)
{
    return TableTextWidth(utf8);
}

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text)
    {
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (IsPrintableAscii(c))
            out += static_cast<char>(c);
        else
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c); // Latin-1 byte = code point
            out += escape;
        }
    }
    return out + '"';
}

// The characters a spreadsheet takes as the start of a formula.
bool StartsLikeFormula(const std::string& cell)
{
    return !cell.empty() &&
           std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

std::string CsvField(const std::string& latin1)
{
    std::string text = VisibleDeviceText(latin1, "\t\r\n");
    if (StartsLikeFormula(text))
        text.insert(0, 1, '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

std::string TableText(const std::string& latin1)
{
    std::string out;
    for (const unsigned char c : latin1)
    {
        if (IsControl(c) || c == '\\') // the backslash too, so every \x in a table is ours
            AppendEscape(out, c);
        else
            AppendUtf8(out, c);
    }
    return out;
}

// Device texts on the clipboard: no control character, so no text makes a line of its own.
std::string DetailText(const std::string& latin1)
{
    return VisibleDeviceText(latin1);
}

std::string JsonFields(const Device_Description& d)
{
    return "\"ipaddr\": " + JsonString(FormatAddress(d.ipaddr)) +
           ", \"netmask\": " + JsonString(FormatAddress(d.netmask)) +
           ", \"gateway\": " + JsonString(FormatAddress(d.gateway)) +
           ", \"iptype\": " + std::to_string(d.iptype) + ", \"kind\": " + std::to_string(d.kind) +
           ", \"macaddr\": " + JsonString(d.macaddr) + ", \"desc\": " + JsonString(d.desc) +
           ", \"type\": " + JsonString(d.type) + ", \"sn\": " + JsonString(d.sn);
}

// A header row and the rows, each field quoted as RFC 4180 says, lines ended by CRLF.
std::string CsvText(const std::vector<std::string>& columns,
                    const std::vector<std::vector<std::string>>& rows)
{
    std::string out;
    for (std::size_t c = 0; c < columns.size(); ++c)
        out += (c ? "," : "") + columns[c];
    out += "\r\n";
    for (const auto& cells : rows)
    {
        for (std::size_t c = 0; c < cells.size(); ++c)
        {
            if (c)
                out += ',';
            out += CsvField(cells[c]);
        }
        out += "\r\n";
    }
    return out;
}

// People read type, description, addresses and serial number; iptype and kind are left out.
constexpr std::array<const char*, 7> TABLE_HEADINGS = {
    "IP Address", "Subnet Mask", "Gateway", "MAC Address", "Type", "Description", "Serial Number"};

std::vector<std::string> TableCells(const Device_Description& d)
{
    return {FormatAddress(d.ipaddr), FormatAddress(d.netmask), FormatAddress(d.gateway),
            TableText(d.macaddr),    TableText(d.type),        TableText(d.desc),
            TableText(d.sn)};
}

// Aligned columns, two blanks apart.
std::string AlignedColumns(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths(rows.empty() ? 0 : rows.front().size());
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));

    std::string out;
    for (const auto& row : rows)
    {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c)
        {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - DisplayWidth(row[c]) + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}
// One object a line, indented: "[\n  {...},\n  {...}\n]\n", or "[]\n" when there are none.
template <class Item>
std::string JsonArray(const std::vector<Item>& items, std::string (*object)(const Item&))
{
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? ",\n  " : "\n  ") + object(items[i]);
    out += items.empty() ? "]\n" : "\n]\n";
    return out;
}
// The time of the device's last reply, UTC; empty when nobody followed its answers.
std::string LastAnswerText(const ListedDevice& listed)
{
    return listed.lastAnswer ? FormatUtcTime(*listed.lastAnswer) : "";
}

std::string LastAnswerJson(const ListedDevice& listed)
{
    return listed.lastAnswer ? "\"" + FormatUtcTime(*listed.lastAnswer) + "\"" : "null";
}
} // namespace

std::string VisibleDeviceText(std::string_view latin1, std::string_view kept)
{
    std::string out;
    out.reserve(latin1.size());
    for (const char byte : latin1)
    {
        const auto c = static_cast<unsigned char>(byte);
        if (IsControl(c) && kept.find(byte) == std::string_view::npos)
            AppendEscape(out, c);
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string FormatUtcTime(std::chrono::system_clock::time_point time)
{
    const auto since = time.time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(since - seconds).count();
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm utc{};
#ifdef _WIN32
    ::gmtime_s(&utc, &whole);
#else
    ::gmtime_r(&whole, &utc);
#endif
    char text[96]; // room for any year the fields could hold
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(milliseconds));
    return text;
}

std::string FormatListedDevicesJson(const std::vector<ListedDevice>& devices)
{
    return JsonArray(devices, FormatListedDeviceJson);
}

std::string FormatDeviceJson(const Device_Description& device)
{
    return "{" + JsonFields(device) + "}";
}

std::string FormatListedDeviceJson(const ListedDevice& listed)
{
    std::string out = "{" + JsonFields(listed.device) + ", \"conflicts_with\": [";
    for (std::size_t c = 0; c < listed.conflicts.size(); ++c)
        out += (c ? ", {\"ipaddr\": " : "{\"ipaddr\": ") +
               JsonString(FormatAddress(listed.conflicts[c].ipaddr)) +
               ", \"macaddr\": " + JsonString(listed.conflicts[c].macaddr) + "}";
    out += "]";
    out += std::string(", \"on_local_network\": ") + (listed.onLocalNetwork ? "true" : "false");
    out += std::string(", \"answering\": ") + (listed.answering ? "true" : "false");
    return out + ", \"last_answer\": " + LastAnswerJson(listed) + "}";
}

std::string DeviceJsonValue(const Device_Description& device, std::string_view column)
{
    if (column == "iptype")
        return std::to_string(device.iptype);
    if (column == "kind")
        return std::to_string(device.kind);
    const auto at = std::find(COLUMNS.begin(), COLUMNS.end(), column);
    if (at == COLUMNS.end())
        return "null";
    return JsonString(Cells(device)[static_cast<std::size_t>(at - COLUMNS.begin())]);
}

std::string DeviceTableValue(const Device_Description& device, std::string_view column)
{
    const auto at = std::find(COLUMNS.begin(), COLUMNS.end(), column);
    if (at == COLUMNS.end())
        return "";
    const auto index = static_cast<std::size_t>(at - COLUMNS.begin());
    const std::string cell = Cells(device)[index];
    // The numbers and dotted addresses are ours; only the device's own texts need showing safely.
    return column == "macaddr" || column == "desc" || column == "type" || column == "sn"
               ? TableText(cell)
               : cell;
}

std::size_t TableTextWidth(std::string_view utf8)
{
    // Characters, not bytes, so that columns line up behind a UTF-8 letter.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(),
                      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string FormatDevicesCsv(const std::vector<Device_Description>& devices)
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(devices.size());
    for (const auto& device : devices)
    {
        const auto cells = Cells(device);
        rows.emplace_back(cells.begin(), cells.end());
    }
    return CsvText({COLUMNS.begin(), COLUMNS.end()}, rows);
}

std::string FormatListedDevicesCsv(const std::vector<ListedDevice>& devices)
{
    std::vector<std::string> columns(COLUMNS.begin(), COLUMNS.end());
    columns.insert(columns.end(),
                   {"conflicts_with", "on_local_network", "answering", "last_answer"});
    std::vector<std::vector<std::string>> rows;
    rows.reserve(devices.size());
    for (const auto& listed : devices)
    {
        const auto cells = Cells(listed.device);
        rows.emplace_back(cells.begin(), cells.end());
        rows.back().push_back(ConflictWords(listed));
        rows.back().push_back(listed.onLocalNetwork ? "yes" : "no");
        rows.back().push_back(listed.answering ? "yes" : "no");
        rows.back().push_back(LastAnswerText(listed));
    }
    return CsvText(columns, rows);
}

std::string FormatDeviceListExport(const std::vector<Device_Description>& devices)
{
    return std::string(UTF8_BYTE_ORDER_MARK) + FormatDevicesCsv(devices);
}

std::string FormatDeviceDetails(const Device_Description& device)
{
    return "IP Address: " + FormatAddress(device.ipaddr) + "\n" +
           "Subnet Mask: " + FormatAddress(device.netmask) + "\n" +
           "Default Gateway: " + FormatAddress(device.gateway) + "\n" +
           "MAC Address: " + DetailText(device.macaddr) + "\n" +
           "Type of Device: " + DetailText(device.type) + "\n" +
           "Serial Number: " + DetailText(device.sn) + "\n" +
           "Description: " + DetailText(device.desc) + "\n";
}

std::string FormatListedDevicesTable(const std::vector<ListedDevice>& devices)
{
    std::vector<std::vector<std::string>> rows = {{TABLE_HEADINGS.begin(), TABLE_HEADINGS.end()}};
    rows.front().insert(rows.front().end(),
                        {"Conflicts With", "On Local Network", "Answering", "Last Answer"});
    for (const auto& listed : devices)
    {
        rows.push_back(TableCells(listed.device));
        rows.back().push_back(TableText(ConflictWords(listed)));
        rows.back().push_back(listed.onLocalNetwork ? "yes" : "no");
        rows.back().push_back(listed.answering ? "yes" : "no");
        rows.back().push_back(LastAnswerText(listed));
    }
    return AlignedColumns(rows);
}
} // namespace model
