/*
 * Runs device records whose texts hold quotes, line breaks, control bytes and formula signs
 * through the JSON, CSV, table and details formatters and checks what comes out. JSON and CSV are
 * parsed back and compared field by field with the input; the table and the details are searched
 * for expected text and stray control bytes. Helpers build the records, and Unmarked wraps plain
 * devices in the form the listing formatters take. The last two tests use a list of their own that
 * adds conflicts, network membership and answer times. The shared samples are constant, so the
 * tests do not depend on their order.
 */
#include "model/DeviceFormats.h"
#include "search/DeviceList.h"
#include "support/ExportReaders.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Devices whose texts are awkward for every format.
std::vector<Device_Description> AwkwardDevices()
{
    const Device_Description plain = MakeDevice(0xC0A8010A, "02:1a:2b:3c:4d:5e");
    // The numbers sit at their ends too: 0xFFFFFFFF would become -1 in a signed 32-bit conversion,
    // and a zero mask must still print as 0.0.0.0.
    const Device_Description awkward = MakeDevice(
        0xFFFFFFFF, "a\"b,c", "<b>x</b>, \"quoted\"\r\nnext line\\", std::string(63, 'T'),
        "caf\xe9 \x01\x7f\xff", 0, 0, 0xFFFFFFFF, DEVICE_KIND_OTHER);
    // The order counts: the CSV test expects an altered serial number at index 1, and the table
    // test looks for the zero mask on the third line.
    return {plain, awkward};
}

// A device text as it comes from the network (Latin-1 bytes), and the cell a spreadsheet must
// see for it: UTF-8, control characters but line breaks and tabs as \xNN, formula starts
// behind an apostrophe, nothing else changed.
struct HostileText
{
    const char* name;
    std::string sent;
    std::string cell;
};

// Formula signs are judged after escaping. The byte 01 before =1 turns into text that starts with
// a backslash, so it gets no apostrophe, whereas a leading tab or carriage return is kept and does
// get one. The bytes 0x80 to 0x9F count as controls; from 0xA0 up they become two-byte UTF-8
// characters. The literal with 0x9b is split before its b, because a hex escape would swallow that
// letter as another digit.
const std::vector<HostileText> HOSTILE_TEXTS = {
    {"hyperlink_formula", "=HYPERLINK(\"http://example.invalid\",\"x\")",
     "'=HYPERLINK(\"http://example.invalid\",\"x\")"},
    {"plus", "+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
    {"minus", "-2+3", "'-2+3"},
    {"at", "@SUM(A1:A9)", "'@SUM(A1:A9)"},
    {"tab_first", "\t=1", "'\t=1"},
    {"carriage_return_first", "\r\n=1", "'\r\n=1"},
    {"formula_sign_later", "a=b+c-d@e", "a=b+c-d@e"},
    {"escape_sequence", "\x1b[31mred\x1b[0m\x1b]0;title\x07",
     "\\x1b[31mred\\x1b[0m\\x1b]0;title\\x07"},
    {"control_first", "\x01=1", "\\x01=1"},
    {"other_controls",
     "a\x08\x0b\x0c\x7f\x85\x9b"
     "b",
     "a\\x08\\x0b\\x0c\\x7f\\x85\\x9bb"},
    {"line_breaks_and_tab", "one\r\ntwo\nthree\rfour\tfive", "one\r\ntwo\nthree\rfour\tfive"},
    {"quotes_and_commas", "say \"hi\", then, bye", "say \"hi\", then, bye"},
    {"latin1_letters", "caf\xe9 \xff \xa0\xc0", "caf\xc3\xa9 \xc3\xbf \xc2\xa0\xc3\x80"},
    {"literal_backslash_x", "C:\\x1b", "C:\\x1b"},
    {"empty", "", ""},
};

std::vector<Device_Description> HostileDevices()
{
    std::vector<Device_Description> devices;
    for (std::size_t i = 0; i < HOSTILE_TEXTS.size(); ++i)
    {
        const std::string text = HOSTILE_TEXTS[i].sent;
        devices.push_back(MakeDevice(0x0A000001 + static_cast<std::uint32_t>(i), text, text, text,
                                     text, 0, 0, 0, DEVICE_KIND_OTHER));
    }
    return devices;
}

// Devices as the search lists them when nothing marks them.
std::vector<ListedDevice> Unmarked(const std::vector<Device_Description>& devices)
{
    std::vector<ListedDevice> listed;
    for (const auto& device : devices)
        listed.push_back({device, {}, true, true, {}});
    return listed;
}

// Scans bytes, so the input should be valid UTF-8; callers check that separately. The exemptions
// cover ASCII controls, while U+0080 to U+009F is reported whatever the list says.
bool HasControlBesides(const std::string& utf8, const std::string& allowed)
{
    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        // Unsigned first: where char is signed, the lead byte 0xC3 would be negative, pass the
        // test for below 0x20 and be reported as a control.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c < 0x20 || c == 0x7F) && allowed.find(static_cast<char>(c)) == std::string::npos)
            return true;
        // U+0080 to U+009F in UTF-8
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)
            return true;
    }
    return false;
}
} // namespace

TEST(DeviceFormats, JsonParsesBackToTheSameValues)
{
    auto devices = AwkwardDevices();
    const auto hostile = HostileDevices();
    devices.insert(devices.end(), hostile.begin(), hostile.end());
    const std::string text = model::FormatListedDevicesJson(Unmarked(devices));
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
        // Nine device fields plus conflicts_with, on_local_network, answering and last_answer.
        EXPECT_EQ(keys.size(), 13u);
        EXPECT_EQ(object["ipaddr"], FormatAddress(device.ipaddr));
        EXPECT_EQ(object["netmask"], FormatAddress(device.netmask));
        EXPECT_EQ(object["gateway"], FormatAddress(device.gateway));
        EXPECT_EQ(object["iptype"].get<std::uint32_t>(), device.iptype);
        EXPECT_EQ(object["kind"].get<std::int32_t>(), device.kind);
        // The parser hands back UTF-8 while the device holds Latin-1 bytes, so C3 A9 has to return
        // to E9 before comparing. An added apostrophe or \xNN would fail here.
        EXPECT_EQ(Latin1(object["macaddr"]), device.macaddr);
        EXPECT_EQ(Latin1(object["desc"]), device.desc);
        EXPECT_EQ(Latin1(object["type"]), device.type);
        EXPECT_EQ(Latin1(object["sn"]), device.sn);
    }
    EXPECT_NE(text.find("caf\\u00e9 \\u0001\\u007f\\u00ff"), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(model::FormatListedDevicesJson({})), nlohmann::json::array());
}

TEST(DeviceFormats, CsvParsesBackToTheSameValuesInUtf8)
{
    const auto devices = AwkwardDevices();
    const std::string csv = model::FormatDevicesCsv(devices);
    EXPECT_TRUE(IsValidUtf8(csv));
    std::string problem;
    const auto records = ReadCsv(csv, &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(records.size(), devices.size() + 1);
    EXPECT_EQ(records[0], (std::vector<std::string>{"ipaddr", "netmask", "gateway", "iptype",
                                                    "kind", "macaddr", "desc", "type", "sn"}));
    for (std::size_t i = 0; i < devices.size(); ++i)
    {
        const auto& d = devices[i];
        // Index 1 is the awkward device. Its serial number is the one text that changes: E9 and FF
        // become the UTF-8 pairs C3 A9 and C3 BF, and 01 and 7F become the visible \x01 and \x7f.
        // Its quotes, commas, line break and backslash come back as sent.
        EXPECT_EQ(records[i + 1],
                  (std::vector<std::string>{FormatAddress(d.ipaddr), FormatAddress(d.netmask),
                                            FormatAddress(d.gateway), std::to_string(d.iptype),
                                            std::to_string(d.kind), d.macaddr, d.desc, d.type,
                                            i == 1 ? "caf\xc3\xa9 \\x01\\x7f\xc3\xbf" : d.sn}));
    }
    EXPECT_EQ(csv.rfind(model::UTF8_BYTE_ORDER_MARK, 0), std::string::npos)
        << "the command line's CSV starts with its header";
}

TEST(DeviceFormats, CsvNeutralisesFormulasAndControlCharacters)
{
    const std::string csv = model::FormatDevicesCsv(HostileDevices());
    EXPECT_TRUE(IsValidUtf8(csv));
    EXPECT_EQ(csv.find('\x1b'), std::string::npos);
    EXPECT_FALSE(HasControlBesides(csv, "\r\n\t"));
    std::string problem;
    const auto records = ReadCsv(csv, &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(records.size(), HOSTILE_TEXTS.size() + 1);
    for (std::size_t i = 0; i < HOSTILE_TEXTS.size(); ++i)
    {
        const auto& row = HOSTILE_TEXTS[i];
        const auto& record = records[i + 1];
        for (std::size_t column = 5; column < 9; ++column) // macaddr, desc, type, sn
            EXPECT_EQ(record[column], row.cell) << row.name << ", column " << column;
    }
}

TEST(DeviceFormats, TableAlignsColumnsAndShowsNoControlBytes)
{
    const std::string table = model::FormatListedDevicesTable(Unmarked(AwkwardDevices()));
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = table.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(table.substr(start, end - start));
    ASSERT_EQ(lines.size(), 3u);
    // Every column starts at the same place on every line.
    const std::size_t maskColumn = lines[0].find("Subnet Mask");
    EXPECT_EQ(lines[1].find("255.255.255.0"), maskColumn);
    EXPECT_EQ(lines[2].find("0.0.0.0"), maskColumn);
    EXPECT_TRUE(IsValidUtf8(table));
    EXPECT_FALSE(HasControlBesides(table, "\n"));
    // Unlike CSV, the table escapes line breaks, and it writes the backslash itself as \x5c, so a
    // typed \x01 and an escaped control byte look different.
    EXPECT_NE(table.find("\\x0d\\x0anext line\\x5c"), std::string::npos);
    EXPECT_NE(table.find("caf\xc3\xa9 \\x01\\x7f\xc3\xbf"), std::string::npos);
}

TEST(DeviceFormats, TableColumnsCountLettersNotBytes)
{
    Device_Description latin1, ascii;
    // Three letters in both, but six bytes against three in UTF-8: padding by bytes would move S1
    // three places to the left of S2.
    latin1.desc = "\xe9\xe9\xe9";
    latin1.sn = "S1";
    ascii.desc = "abc";
    ascii.sn = "S2";
    const std::string table = model::FormatListedDevicesTable(Unmarked({latin1, ascii}));
    const auto column = [&](const std::string& text)
    {
        const std::size_t at = table.find(text);
        // On the first line rfind returns npos, and adding 1 wraps that to 0, the start of the
        // table. The text searched for must be present.
        const std::size_t lineStart = table.rfind('\n', at) + 1;
        // UTF-8 continuation bytes have the form 10xxxxxx, so leaving them out counts letters: C3
        // A9 counts once.
        return std::count_if(table.begin() + static_cast<std::ptrdiff_t>(lineStart),
                             table.begin() + static_cast<std::ptrdiff_t>(at),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    EXPECT_EQ(column("S1"), column("S2")) << table;
}

TEST(DeviceFormats, TableAndDetailsShowHostileTextsAsText)
{
    const auto devices = HostileDevices();
    const std::string table = model::FormatListedDevicesTable(Unmarked(devices));
    EXPECT_TRUE(IsValidUtf8(table));
    EXPECT_FALSE(HasControlBesides(table, "\n"));
    // The extra one ends the header. A raw line break in a device text would raise the count.
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'),
              static_cast<std::ptrdiff_t>(devices.size() + 1))
        << "one line per device";
    EXPECT_NE(table.find("caf\xc3\xa9 \xc3\xbf"), std::string::npos);

    for (const auto& device : devices)
    {
        const std::string details = model::FormatDeviceDetails(device);
        EXPECT_TRUE(IsValidUtf8(details));
        EXPECT_FALSE(HasControlBesides(details, "\n"));
        // The count is the same for each hostile text, so a break inside a field cannot add a line
        // that looks like another field.
        EXPECT_EQ(std::count(details.begin(), details.end(), '\n'), 7) << details;
    }
    Device_Description letters;
    letters.desc = "caf\xe9\r\n";
    EXPECT_NE(model::FormatDeviceDetails(letters).find("Description: caf\xc3\xa9\\x0d\\x0a\n"),
              std::string::npos);
}

namespace
{
// A pair on one address, one of them also answering from another network, and a device
// outside the computer's networks; MAC texts that must stay exact in JSON and visible in text.
std::vector<ListedDevice> ListedFieldDevices()
{
    const Device_Description a = MakeDevice(0x0A4D0032, "02:00:00:00:00:01", "A");
    const Device_Description b = MakeDevice(0x0A4D0032, "02:\x01:02", "B");
    const Device_Description outside = MakeDevice(0xC0A80064, "02:00:00:00:00:64", "Out");
    // 2026-12-18T04:50:01.123Z; b fell silent a minute before.
    const auto answered =
        std::chrono::system_clock::time_point{} + std::chrono::milliseconds(1797569401123LL);
    // Each of the pair names the other and not itself. The last device is answering but has no
    // time on record, which the outputs show as null or as an empty cell.
    return {{a, {{b.ipaddr, b.macaddr, true}}, true, true, answered},
            {b, {{a.ipaddr, a.macaddr, true}}, true, false, answered - std::chrono::minutes(1)},
            {outside, {}, false, true, std::nullopt}};
}
} // namespace

TEST(DeviceFormats, ListedJsonAddsTheConflictsTheNetworkAndTheAnswers)
{
    const auto listed = ListedFieldDevices();
    const auto parsed = nlohmann::json::parse(model::FormatListedDevicesJson(listed));
    ASSERT_EQ(parsed.size(), listed.size());
    const nlohmann::json expected[] = {
        nlohmann::json::parse(R"([{"ipaddr": "10.77.0.50", "macaddr": "02:\u0001:02"}])"),
        nlohmann::json::parse(R"([{"ipaddr": "10.77.0.50", "macaddr": "02:00:00:00:00:01"}])"),
        nlohmann::json::array()};
    const nlohmann::json lastAnswers[] = {"2026-12-18T04:50:01.123Z", "2026-12-18T04:49:01.123Z",
                                          nullptr};
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(parsed[i].size(), 13u);
        EXPECT_EQ(parsed[i]["answering"], listed[i].answering);
        EXPECT_EQ(parsed[i]["last_answer"], lastAnswers[i]);
        EXPECT_EQ(parsed[i]["conflicts_with"], expected[i]);
        EXPECT_EQ(parsed[i]["on_local_network"], listed[i].onLocalNetwork);
        EXPECT_EQ(parsed[i]["macaddr"], listed[i].device.macaddr);
        EXPECT_EQ(parsed[i]["desc"], listed[i].device.desc);
    }
}

TEST(DeviceFormats, ListedCsvAndTableSayTheSameInWords)
{
    const auto listed = ListedFieldDevices();
    std::string problem;
    const auto records = ReadCsv(model::FormatListedDevicesCsv(listed), &problem);
    ASSERT_EQ(problem, "");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(records[0].end() - 4, records[0].end()),
              (std::vector<std::string>{"conflicts_with", "on_local_network", "answering",
                                        "last_answer"}));
    // In words, an address conflict is told by the other device's MAC, with its control byte
    // written as \x01, and the flags become yes and no.
    const std::vector<std::vector<std::string>> words = {
        {"same address as 02:\\x01:02", "yes", "yes", "2026-12-18T04:50:01.123Z"},
        {"same address as 02:00:00:00:00:01", "yes", "no", "2026-12-18T04:49:01.123Z"},
        {"", "no", "yes", ""}};
    for (std::size_t i = 0; i < listed.size(); ++i)
    {
        ASSERT_EQ(records[i + 1].size(), 13u);
        EXPECT_EQ(std::vector<std::string>(records[i + 1].end() - 4, records[i + 1].end()),
                  words[i]);
    }

    const std::string table = model::FormatListedDevicesTable(listed);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = table.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(table.substr(start, end - start));
    ASSERT_EQ(lines.size(), 4u);
    // The words column is as wide as its longest cell, 33 letters, and two blanks apart.
    EXPECT_NE(lines[0].find("Conflicts With" + std::string(21, ' ') +
                            "On Local Network  Answering  Last Answer"),
              std::string::npos)
        << table;
    // The paddings follow from the column widths: 26 letters of conflict text and 9 blanks make
    // 35, which is 33 + 2. The heading On Local Network has 16 letters, so yes takes 15 blanks to
    // reach 18, and under Answering 3 + 8 = 11.
    EXPECT_NE(lines[1].find("same address as 02:\\x01:02" + std::string(9, ' ') + "yes" +
                            std::string(15, ' ') + "yes" + std::string(8, ' ') +
                            "2026-12-18T04:50:01.123Z"),
              std::string::npos)
        << table;
    EXPECT_NE(lines[2].find("same address as 02:00:00:00:00:01  yes" + std::string(15, ' ') + "no" +
                            std::string(9, ' ') + "2026-12-18T04:49:01.123Z"),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[3].find("no" + std::string(16, ' ') + "yes"), std::string::npos) << lines[3];
}
