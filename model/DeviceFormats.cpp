#include "model/DeviceFormats.h"

#include "search/DeviceList.h"

#include <algorithm>
#include <array>
#include <cstdio>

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

std::string CsvField(const std::string& text)
{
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

std::string Visible(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text)
    {
        if (IsPrintableAscii(c) && c != '\\')
            out += static_cast<char>(c);
        else
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
    return out;
}
} // namespace

std::string FormatDevicesJson(const std::vector<Device_Description>& devices)
{
    std::string out = "[";
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const Device_Description& d = devices[i];
        out += i ? ",\n  {" : "\n  {";
        out += "\"ipaddr\": " + JsonString(FormatAddress(d.ipaddr));
        out += ", \"netmask\": " + JsonString(FormatAddress(d.netmask));
        out += ", \"gateway\": " + JsonString(FormatAddress(d.gateway));
        out += ", \"iptype\": " + std::to_string(d.iptype);
        out += ", \"kind\": " + std::to_string(d.kind);
        out += ", \"macaddr\": " + JsonString(d.macaddr);
        out += ", \"desc\": " + JsonString(d.desc);
        out += ", \"type\": " + JsonString(d.type);
        out += ", \"sn\": " + JsonString(d.sn);
        out += "}";
    }
    out += devices.empty() ? "]\n" : "\n]\n";
    return out;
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

std::string FormatDeviceDetails(const Device_Description& device)
{
    return "IP Address: " + FormatAddress(device.ipaddr) + "\n" +
           "Subnet Mask: " + FormatAddress(device.netmask) + "\n" +
           "Default Gateway: " + FormatAddress(device.gateway) + "\n" +
           "MAC Address: " + device.macaddr + "\n" + "Type of Device: " + device.type + "\n" +
           "Serial Number: " + device.sn + "\n" + "Description: " + device.desc + "\n";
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
                        Visible(d.macaddr), Visible(d.type), Visible(d.desc), Visible(d.sn)});

    std::array<std::size_t, 7> widths{};
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());

    std::string out;
    for (const auto& row : rows)
    {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c)
        {
            line += row[c];
            if (c + 1 < row.size())
                line += std::string(widths[c] - row[c].size() + 2, ' ');
        }
        out += line + "\n";
    }
    return out;
}
