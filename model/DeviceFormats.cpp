#include "model/DeviceFormats.h"

#include "search/DeviceList.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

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

std::string FormatDevicesJson(const std::vector<Device_Description>& devices)
{
    std::string out = "[";
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        out += i ? ",\n  " : "\n  ";
        out += FormatDeviceJson(devices[i]);
    }
    out += devices.empty() ? "]\n" : "\n]\n";
    return out;
}

std::string FormatDeviceJson(const Device_Description& device)
{
    std::string out = "{";
    for (std::size_t c = 0; c < COLUMNS.size(); ++c)
    {
        if (c)
            out += ", ";
        out += '"';
        out += COLUMNS[c];
        out += "\": " + DeviceJsonValue(device, COLUMNS[c]);
    }
    return out + "}";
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
    std::string out;
    for (std::size_t c = 0; c < COLUMNS.size(); ++c)
    {
        if (c)
            out += ',';
        out += COLUMNS[c];
    }
    out += "\r\n";
    for (const auto& device : devices)
    {
        const auto cells = Cells(device);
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

std::string FormatDevicesTable(const std::vector<Device_Description>& devices)
{
    // People read type, description, addresses and serial number; iptype and kind are left out.
    const std::array<const char*, 7> headings = {"IP Address",   "Subnet Mask", "Gateway",
                                                 "MAC Address",  "Type",        "Description",
                                                 "Serial Number"};
    std::vector<std::array<std::string, 7>> rows;
    rows.push_back({});
    std::copy(headings.begin(), headings.end(), rows.back().begin());
    for (const auto& d : devices)
        rows.push_back({FormatAddress(d.ipaddr), FormatAddress(d.netmask), FormatAddress(d.gateway),
                        TableText(d.macaddr), TableText(d.type), TableText(d.desc),
                        TableText(d.sn)});

    std::array<std::size_t, 7> widths{};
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
