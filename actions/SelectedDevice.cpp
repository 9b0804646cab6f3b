#include "actions/SelectedDevice.h"

#include "search/ParvexState.h"

std::optional<DeviceIdentity> TakeSelectedDevice(CParvexState* state)
{
    return state->DeviceList().IdentityOf(state->Window().GetSelectedDeviceLine());
}

std::int32_t IndexOfDevice(const std::vector<Device_Description>& list,
                           const DeviceIdentity& device)
{
    for (std::size_t index = 0; index < list.size(); ++index)
        if (list[index].ipaddr == device.first && list[index].macaddr == device.second)
            return static_cast<std::int32_t>(index);
    return -1;
}
