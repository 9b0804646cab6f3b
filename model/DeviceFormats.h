#pragma once

#include "discovery/DeviceDescription.h"

#include <string>
#include <vector>

// The device list as text for people and for scripts. Columns, in this order:
// ipaddr, netmask, gateway (dotted), iptype, kind (numbers), macaddr, desc, type, sn (texts).
// Device texts are bytes as the devices sent them, read as Latin-1.

// One JSON array of objects; every byte outside printable ASCII is written as \u00XX.
std::string FormatDevicesJson(const std::vector<Device_Description>& devices);

// A header row and one row per device, quoted as RFC 4180 says, lines ended by CRLF.
std::string FormatDevicesCsv(const std::vector<Device_Description>& devices);

// One device's fields as labelled lines, for the clipboard.
std::string FormatDeviceDetails(const Device_Description& device);

// Aligned columns; bytes outside printable ASCII are shown as \xXX so a device cannot move
// the terminal's cursor or colours.
std::string FormatDevicesTable(const std::vector<Device_Description>& devices);
