/*
 * Builds the text of one watch event, as a JSON object or as a table row. Both forms start with
 * the time, the event name and the device, then append the changes and the other device where the
 * event has them. The functions keep no state, and the caller passes the time in as finished text.
 */
#include "cli/WatchFormats.h"

#include "model/DeviceFormats.h"
#include "search/DeviceList.h"

#include <cstdio>
#include <ctime>

namespace
{
// Wide enough for the longest of each: an event name, a dotted address, a MAC text as
// devices write it; longer texts push the rest of their line along.
constexpr std::size_t EVENT_WIDTH = 8;
constexpr std::size_t ADDRESS_WIDTH = 15;
constexpr std::size_t MAC_WIDTH = 17;

std::string Padded(const std::string& text, std::size_t width)
{
    // The width comes from the model's own measure, not from the byte count. A text 5 wide in a
    // column of 8 gets 3 spaces and the 2 that part the columns; a longer one keeps just those 2,
    // as the unsigned subtraction must not go below zero.
    const std::size_t used = model::TableTextWidth(text);
    return text + std::string(used < width ? width - used : 0, ' ') + "  ";
}

// The identity and the line of a device: address, MAC text, then "type:  desc".
std::string DeviceColumns(const Device_Description& device)
{
    return Padded(FormatAddress(device.ipaddr), ADDRESS_WIDTH) +
           Padded(model::DeviceTableValue(device, "macaddr"), MAC_WIDTH) +
           model::DeviceTableValue(device, "type") + ":  " +
           model::DeviceTableValue(device, "desc");
}

// The device as search's JSON writes it, with what the watch knows of it.
std::string DeviceObject(const WatchEvent& event)
{
    // The values are given by position, so their order has to follow what FormatListedDeviceJson
    // takes.
    return model::FormatListedDeviceJson({event.device, event.conflictsWith, event.onLocalNetwork,
                                          event.answering, event.lastAnswer});
}

} // namespace

std::string FormatWatchTime(std::chrono::system_clock::time_point time)
{
    return model::FormatUtcTime(time);
}

std::string FormatWatchJsonLine(const WatchEvent& event, const std::string& time)
{
    // The time goes in unescaped, so it must be text that needs no escaping, as FormatWatchTime
    // gives. The outer object stays open until the return, so that the optional members can still
    // be added.
    std::string line = "{\"time\": \"" + time + "\", \"event\": \"" + WatchEventName(event.kind) +
                       "\", \"device\": " + DeviceObject(event);
    if (event.kind == WatchEventKind::Changed)
    {
        line += ", \"changes\": {";
        for (std::size_t i = 0; i < event.changes.size(); ++i)
        {
            const char* column = event.changes[i];
            line += i ? ", \"" : "\"";
            line += column;
            // No quotes are added around the values: DeviceJsonValue has to return complete JSON
            // values.
            line += "\": {\"old\": " + model::DeviceJsonValue(event.previous, column) +
                    ", \"new\": " + model::DeviceJsonValue(event.device, column) + "}";
        }
        line += "}";
    }
    if (event.other)
        line += ", \"with\": " + model::FormatDeviceJson(*event.other);
    return line + "}\n";
}

std::string WatchTableHeading()
{
    // 24 is the length of a time such as "2026-12-17T18:30:05.042Z". The widths here must match
    // those in FormatWatchTableLine, or the headings no longer stand above their columns.
    return Padded("TIME (UTC)", 24) + Padded("EVENT", EVENT_WIDTH) +
           Padded("IP ADDRESS", ADDRESS_WIDTH) + Padded("MAC ADDRESS", MAC_WIDTH) +
           "TYPE:  DESCRIPTION\n";
}

std::string FormatWatchTableLine(const WatchEvent& event, const std::string& time)
{
    std::string line = Padded(time, 24) + Padded(WatchEventName(event.kind), EVENT_WIDTH) +
                       DeviceColumns(event.device);
    if (event.kind == WatchEventKind::Changed)
    {
        for (std::size_t i = 0; i < event.changes.size(); ++i)
        {
            const char* column = event.changes[i];
            // The first change opens the bracket and later ones follow a semicolon, as in "  (desc
            // a -> b; type c -> d)".
            line += i ? "; " : "  (";
            line += column;
            line += " " + model::DeviceTableValue(event.previous, column) + " -> " +
                    model::DeviceTableValue(event.device, column);
        }
        line += ")";
    }
    if (event.other)
        line += "  (with " + FormatAddress(event.other->ipaddr) + " " +
                model::DeviceTableValue(*event.other, "macaddr") + ")";
    if (!event.onLocalNetwork)
        line += "  (not on this computer's networks)";
    return line + "\n";
}
