#include "actions/DeviceActions.h"

#include "actions/ActionStatus.h"
#include "actions/LocateWorkers.h"
#include "actions/ResetWorker.h"
#include "actions/SelectedDevice.h"
#include "discovery/DiscoveryProtocol.h"
#include "search/ParvexState.h"

#include <new>

namespace actions
{
void PrepareActions(CParvexState* state, ActionTable& actions)
{
    state->Window().AddString("Locate");
    state->Window().SetCurSel(0);
    actions[0] = ActionEntry{DEVICE_KIND_T5, &StartLocateT5Worker};
    actions[1] = ActionEntry{DEVICE_KIND_CORVANE, &StartLocateCorvaneWorker};
}

void OnResetDevice(CParvexState* state)
{
    state->Workers().Start(&ResetThreadProc, state->shared_from_this());
}

void OnExecute(CParvexState* state, const ActionTable& actions)
{
    std::optional<DeviceIdentity> selected;
    Device_Description device;
    try
    {
        // No selection, or one the search emptied away meanwhile: never read past the list.
        selected = TakeSelectedDevice(state);
        if (!selected || !state->DeviceList().CopyDevice(*selected, device))
        {
            ShowStatus(state, NO_DEVICES_TO_LOCATE);
            return;
        }
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    const int action = state->Window().GetCurSel();
    // The entry is chosen by position: "Locate" and the device's kind, never by comparing the
    // entry's kind with the device's.
    int entry = -1;
    if (device.kind == DEVICE_KIND_T5)
        entry = action;
    else if (device.kind == DEVICE_KIND_CORVANE)
        entry = action + 1;
    // No action chosen in the drop-down list, or a position the table does not have: nothing.
    if (action < 0 || entry < 0 || static_cast<std::size_t>(entry) >= actions.size())
        return;
    if (const auto handler = actions[static_cast<std::size_t>(entry)].handler)
        handler(state, *selected);
}
} // namespace actions
