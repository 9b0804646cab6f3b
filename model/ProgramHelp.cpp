/*
 * Supplies the whole help page as one string literal with static storage, so the caller must not
 * free it.
 */
#include "model/ProgramHelp.h"

namespace model
{
// The wording repeats facts kept elsewhere, and nothing ties them together at compile time.
// Captions such as "Stop Search", "Reset Device" and "Advanced (VPN)..." come from the main
// dialog's controls, the copy and export entries from the device list menu, and the Enter and Esc
// line from the key rules. A change in any of those places needs the same change here.
const char* ProgramHelpText()
{
    // Adjacent literals are joined with nothing between them, so each piece that continues a
    // sentence ends in a space; without it two words would run together. A line break appears only
    // where '\n' is written, which leaves wrapping within a paragraph to the message box.
    return "This utility finds Tessaron encoders on the local network by broadcast and lists "
           "every device that answers.\n"
           "\n"
           "Device list: one line per device found (type and description). Select a line to see "
           "its details; double-click it to open the device's web page in the browser. A line "
           "marked \"(same address as ...)\" or \"(same MAC as ...)\" is one of two devices that "
           "claim one address or one MAC address; one marked \"(not on this computer's "
           "networks)\" is on a network this computer has no address in. Select a marked line "
           "to read on the status line what to do.\n"
           "Open in a new window: starts the registered browser program with the device's "
           "address instead of handing the address to the desktop.\n"
           "Details: the selected device's type, serial number, IP address, subnet mask, "
           "default gateway and MAC address.\n"
           "Locate / Execute: makes the selected device blink its LEDs so that you can find the "
           "unit.\n"
           "MAC / Reset Device: sends a reset request to the device whose MAC address you typed; "
           "it should appear again within 30 seconds.\n"
           "Stop Search / Start Search: stops the search after the current round, or starts a "
           "new one with an empty list.\n"
           "Advanced (VPN)...: sets a custom broadcast address (for a network reached through a "
           "VPN or a router) and chooses which broadcasts the search sends.\n"
           "STATUS: what the program is doing, or what went wrong last.\n"
           "\n"
           "Right-click the device list to copy the selected device's details (also Ctrl+C) or "
           "to export the whole list as a CSV file.\n"
           "Enter or Esc closes the window, unless a button has the focus: then Enter clicks it.\n"
           "\n"
           "No device found?\n"
           "- Connect this computer to the devices' network: with no network but loopback, "
           "nothing can be searched (the status line then says \"PC Acquiring Network "
           "Address...\").\n"
           "- A firewall on this computer may drop the devices' replies: allow UDP for this "
           "program.\n"
           "- Devices on another network, or behind a VPN or a router: set that network's "
           "broadcast address under Advanced (VPN)...; if no route leads there, connect the VPN "
           "first.";
}
} // namespace model
