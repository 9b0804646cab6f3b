#include "model/DeviceFormats.h"
#include "search/DeviceList.h"
#include "support/ExportReaders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
// Devices whose texts are awkward for every format.
std::vector<Device_Description> AwkwardDevices()
{
    Device_Description plain;
    plain.ipaddr = 0xC0A8010A;
    plain.netmask = 0xFFFFFF00;
    plain.gateway = 0xC0A80101;
    plain.iptype = 1;
    plain.kind = DEVICE_KIND_T5;
    plain.macaddr = "02:1a:2b:3c:4d:5e";
    plain.desc = "Press line 3";
    plain.type = "TSQ";
    plain.sn = "A17-22";

    Device_Description awkward;
    awkward.ipaddr = 0xFFFFFFFF;
    awkward.iptype = 0xFFFFFFFF;
    awkward.kind = DEVICE_KIND_OTHER;
    awkward.macaddr = "a\"b,c";
    awkward.desc = "<b>x</b>, \"quoted\"\r\nnext line\\";
    awkward.type = std::string(63, 'T');
    awkward.sn = "caf\xe9 \x01\x7f\xff";
    return {plain, awkward};
}
} // namespace

TEST(DeviceFormats, JsonParsesBackToTheSameValues)
{
    const auto devices = AwkwardDevices();
    const std::string text = FormatDevicesJson(devices);
    for (const unsigned char c : text)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "JSON must be printable ASCII";

    const auto json = nlohmann::json::parse(text);
    ASSERT_EQ(json.size(), devices.size());
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& object = json[i];
        const auto& device = devices[i];
        std::vector<std::string> keys;
        for (const auto& item : object.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys.size(), 9u);
        EXPECT_EQ(object["ipaddr"], FormatAddress(device.ipaddr));
        EXPECT_EQ(object["netmask"], FormatAddress(device.netmask));
        EXPECT_EQ(object["gateway"], FormatAddress(device.gateway));
        EXPECT_EQ(object["iptype"].get<std::uint32_t>(), device.iptype);
        EXPECT_EQ(object["kind"].get<std::int32_t>(), device.kind);
        EXPECT_EQ(Latin1(object["macaddr"]), device.macaddr);
        EXPECT_EQ(Latin1(object["desc"]), device.desc);
        EXPECT_EQ(Latin1(object["type"]), device.type);
        EXPECT_EQ(Latin1(object["sn"]), device.sn);
    }
    EXPECT_NE(text.find("caf\\u00e9 \\u0001\\u007f\\u00ff"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(FormatDevicesJson({})), nlohmann::json::array());
}

TEST(DeviceFormats, CsvParsesBackToTheSameValues)
{
    const auto devices = AwkwardDevices();
    const auto records = ReadCsv(FormatDevicesCsv(devices));
    ASSERT_EQ(records.size(), devices.size() + 1);
    EXPECT_EQ(records[0], (std::vector<std::string>{"ipaddr", "netmask", "gateway", "iptype",
                                                    "kind", "macaddr", "desc", "type", "sn"}));
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& d = devices[i];
        EXPECT_EQ(records[i + 1], (std::vector<std::string>{
                                      FormatAddress(d.ipaddr), FormatAddress(d.netmask),
                                      FormatAddress(d.gateway), std::to_string(d.iptype),
                                      std::to_string(d.kind), d.macaddr, d.desc, d.type, d.sn}));
    }
}

TEST(DeviceFormats, TableAlignsColumnsAndShowsNoControlBytes)
{
    const std::string table = FormatDevicesTable(AwkwardDevices());
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = table.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(table.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u);
    // Every column starts at the same place on every line.
    const std::size_t maskColumn = lines[0].find("Subnet Mask");
    EXPECT_EQ(lines[1].find("255.255.255.0"), maskColumn);
    EXPECT_EQ(lines[2].find("0.0.0.0"), maskColumn);
    for (const unsigned char c : table)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
    EXPECT_NE(table.find("\\x0d\\x0anext line"), std::string::npos);
}
