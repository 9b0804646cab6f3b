#pragma once

// The window's handlers for the three device actions, free of any toolkit. Both windows call
// these; the workers they start read the controls and report through the window operations of
// the CParvexState they are given.

#include "search/DeviceList.h"

#include <array>
#include <cstdint>

class CParvexState;

// One entry of the action table: the device kind it serves and the function that starts its
// worker for the device selected at the click, named by its address and MAC text.
struct ActionEntry
{
    std::int32_t kind = 0;
    std::int32_t (*handler)(CParvexState* state, const DeviceIdentity& device) = nullptr;
};
using ActionTable = std::array<ActionEntry, 2>;

namespace actions
{
// Last step of opening the main window: "Locate" into drop-down 1019, selected, and the table.
void PrepareActions(CParvexState* state, ActionTable& actions);

// Button 1009: starts a reset worker for the MAC text typed in edit 1015.
void OnResetDevice(CParvexState* state);

// Button 1003: runs the chosen action on the selected device, by its kind; the worker is told
// which device that was, so a list rebuilt meanwhile cannot hand it another.
void OnExecute(CParvexState* state, const ActionTable& actions);

// Double-click in list box 1000: opens the selected device's web page.
void OnDblclkDeviceList(CParvexState* state);
} // namespace actions
