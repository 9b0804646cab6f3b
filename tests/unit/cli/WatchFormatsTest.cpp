/*
 * Pins the exact text of a watch event in its two forms, a JSON line for scripts and a table line
 * for a terminal. Helpers build a device and wrap it in an event; each test then sets the fields
 * it is about, such as the changes, the partners or the network flag, and formats the result. The
 * time formatter is tested by itself, while the line formatters are handed a ready time text, so
 * no expected line depends on the clock.
 */
#include "cli/WatchFormats.h"
#include "support/NamedRows.h"
#include "support/TestDevices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace
{
// A T5 at 10.77.0.20 behind the isolated network's gateway.
Device_Description Device(const std::string& desc, const std::string& mac = "02:aa:00:00:00:01")
{
    return MakeDevice(0x0A4D0014, mac, desc, "TSQ", "A17", 0xFFFFFF00, 0x0A4D0001);
}

// Differs from the event's last answer by 5.042 seconds, so a formatter that mixed up the two
// times would fail.
const std::string TIME = "2026-12-17T18:10:05.042Z";

WatchEvent Event(WatchEventKind kind, const Device_Description& device,
                 const Device_Description& previous = {})
{
    WatchEvent event;
    event.kind = kind;
    event.device = device;
    event.previous = previous;
    // 2026-12-17T18:10:00.000Z
    event.lastAnswer =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1797531000000));
    // Only a vanished event carries a silent device; the JSON field "answering" is expected to
    // follow this.
    event.answering = kind != WatchEventKind::Vanished;
    return event;
}
} // namespace

TEST(WatchFormats, TimeIsUtcWithMilliseconds)
{
    // The last row is 11016 days and 999 ms after the epoch: 2000-01-01 is day 10957, and 59 days
    // later is 29 February. The 999 must stay in the milliseconds and not round up to the next
    // second.
    const struct
    {
        const char* name;
        long long milliseconds;
        const char* text;
    } rows[] = {{"epoch", 0, "1970-01-01T00:00:00.000Z"},
                {"today", 1797531005042, "2026-12-17T18:10:05.042Z"},
                {"leap_day_last_millisecond", 951782400999, "2000-02-29T00:00:00.999Z"}};
    for (const auto& row : rows)
        EXPECT_EQ(FormatWatchTime(std::chrono::system_clock::time_point(
                      std::chrono::milliseconds(row.milliseconds))),
                  row.text)
            << row.name;
}

TEST(WatchFormats, JsonLineOfEachEvent)
{
    WatchEvent changed = Event(WatchEventKind::Changed, Device("Press B"), Device("Press A"));
    changed.previous.netmask = 0xFFFF0000;
    changed.changes = {"netmask", "desc"};
    WatchEvent conflict = Event(WatchEventKind::Conflict, Device("twin", "02:aa:00:00:00:09"));
    conflict.other = Device("first");
    // The empty conflicts_with and the true on_local_network are what an event holds when a test
    // leaves those fields alone.
    const std::string device =
        R"({"ipaddr": "10.77.0.20", "netmask": "255.255.255.0", "gateway": "10.77.0.1", )"
        R"("iptype": 1, "kind": 1, "macaddr": "02:aa:00:00:00:01", "desc": "Press A", )"
        R"("type": "TSQ", "sn": "A17", "conflicts_with": [], "on_local_network": true, )"
        R"("answering": true, "last_answer": "2026-12-17T18:10:00.000Z"})";
    // The searched text matches only the "true" just before last_answer, so on_local_network,
    // which is true as well, stays untouched. Four characters, the word itself, are replaced.
    const std::string silentDevice =
        std::string(device).replace(device.find("true, \"last"), 4, "false");
    const struct
    {
        const char* name;
        WatchEvent event;
        std::string line;
    } rows[] = {
        {"appeared", Event(WatchEventKind::Appeared, Device("Press A")),
         R"({"time": ")" + TIME + R"(", "event": "appeared", "device": )" + device + "}\n"},
        {"vanished", Event(WatchEventKind::Vanished, Device("Press A")),
         R"({"time": ")" + TIME + R"(", "event": "vanished", "device": )" + silentDevice + "}\n"},
        {"changed_carries_old_and_new", changed,
         R"({"time": ")" + TIME + R"(", "event": "changed", "device": )" +
             std::string(device).replace(device.find("Press A"), 7, "Press B") +
             R"(, "changes": {"netmask": {"old": "255.255.0.0", "new": "255.255.255.0"}, )"
             R"("desc": {"old": "Press A", "new": "Press B"}}})"
             "\n"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FormatWatchJsonLine(row.event, TIME), row.line) << row.name;

    // The third value differs between the two partners, but the JSON shows neither. The quote in
    // the second MAC text must be escaped for the line to parse.
    conflict.conflictsWith = {{0x0A4D0014, "02:aa:00:00:00:01", true}, {0x0A4D0015, "a\"b", false}};
    conflict.onLocalNetwork = false;
    // Comparing parsed values leaves spacing and key order out of this part; the rows above have
    // already fixed those.
    const auto parsed = nlohmann::json::parse(FormatWatchJsonLine(conflict, TIME));
    EXPECT_EQ(parsed["device"]["conflicts_with"],
              nlohmann::json::parse(R"([{"ipaddr": "10.77.0.20", "macaddr": "02:aa:00:00:00:01"},
                                        {"ipaddr": "10.77.0.21", "macaddr": "a\"b"}])"));
    EXPECT_EQ(parsed["device"]["on_local_network"], false);
    EXPECT_EQ(parsed["event"], "conflict");
    EXPECT_EQ(parsed["device"]["macaddr"], "02:aa:00:00:00:09");
    // "with" is the other device, so it has the default MAC and not the twin's, which ends in 09.
    EXPECT_EQ(parsed["with"]["macaddr"], "02:aa:00:00:00:01");
    EXPECT_EQ(parsed["with"]["desc"], "first");
}

// A device's texts reach a script exact and a terminal harmless, as in search's output.
TEST(WatchFormats, DeviceTextsAreEscapedAsSearchEscapesThem)
{
    const struct
    {
        const char* name;
        std::string desc;
        std::string json;  // the desc's JSON text
        std::string table; // what the table shows of it
    } rows[] = {
        {"terminal_escape", "\x1b[2J\x1b]0;owned\x07red", R"("\u001b[2J\u001b]0;owned\u0007red")",
         "\\x1b[2J\\x1b]0;owned\\x07red"},
        {"line_break_and_quote", "one\r\n\"two\"", R"("one\u000d\u000a\"two\"")",
         "one\\x0d\\x0a\"two\""},
        {"backslash", "a\\b", R"("a\\b")", "a\\x5cb"},
        {"latin1_letter", "caf\xe9", R"("caf\u00e9")", "caf\xc3\xa9"},
        {"c1_control",
         "a\x9b"
         "b",
         R"("a\u009bb")", "a\\x9bb"},
    };
    for (const auto& row : rows)
    {
        const WatchEvent event = Event(WatchEventKind::Appeared, Device(row.desc));
        const std::string json = FormatWatchJsonLine(event, TIME);
        // The comma after the text proves that the value ends there.
        EXPECT_NE(json.find("\"desc\": " + row.json + ","), std::string::npos)
            << row.name << ": " << json;
        // With exceptions off, bad JSON gives a discarded value, so the failure can name its row.
        EXPECT_FALSE(nlohmann::json::parse(json, nullptr, false).is_discarded()) << row.name;
        const std::string table = FormatWatchTableLine(event, TIME);
        EXPECT_NE(table.find("TSQ:  " + row.table + "\n"), std::string::npos)
            << row.name << ": " << table;
        EXPECT_EQ(table.find('\x1b'), std::string::npos) << row.name;
        EXPECT_EQ(table.find('\r'), std::string::npos) << row.name;
        // The one line break is the line's own end; a desc with line breaks must not produce a
        // second table line.
        EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 1) << row.name;
    }
}

TEST(WatchFormats, TableLinesLineUpUnderTheHeading)
{
    WatchEvent changed = Event(WatchEventKind::Changed, Device("Press B"), Device("Press A"));
    changed.changes = {"desc"};
    const std::string heading = WatchTableHeading();
    const std::string appeared =
        FormatWatchTableLine(Event(WatchEventKind::Appeared, Device("Press A")), TIME);
    EXPECT_EQ(appeared, TIME + "  appeared  10.77.0.20       02:aa:00:00:00:01  TSQ:  Press A\n");
    EXPECT_EQ(FormatWatchTableLine(changed, TIME),
              TIME + "  changed   10.77.0.20       02:aa:00:00:00:01  TSQ:  Press B  (desc Press A "
                     "-> Press B)\n");
    // The exact comparison above has shown that these texts are in the line, so two failed
    // searches can't pass as equal positions.
    EXPECT_EQ(heading.find("EVENT"), appeared.find("appeared"));
    EXPECT_EQ(heading.find("IP ADDRESS"), appeared.find("10.77.0.20"));
    EXPECT_EQ(heading.find("MAC ADDRESS"), appeared.find("02:aa"));
    EXPECT_EQ(heading.find("TYPE"), appeared.find("TSQ"));

    WatchEvent elsewhere = Event(WatchEventKind::Appeared, Device("Press A"));
    elsewhere.onLocalNetwork = false;
    EXPECT_EQ(FormatWatchTableLine(elsewhere, TIME),
              TIME + "  appeared  10.77.0.20       02:aa:00:00:00:01  TSQ:  Press A  (not on this "
                     "computer's networks)\n");
}
