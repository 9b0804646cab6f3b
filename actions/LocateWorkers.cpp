#include "actions/LocateWorkers.h"

#include "actions/ActionStatus.h"
#include "actions/SelectedDevice.h"
#include "discovery/DiscoverySocket.h"
#include "search/ParvexState.h"

#include <array>
#include <cstdio>
#include <new>

namespace
{
const std::string T5_STARTING = "Starting LED blink to locate selected T5...";
const std::string T5_NO_ANSWER = "ERROR - Unable to start T5 blink routine";
const std::string T5_UNREADABLE = "ERROR - unable to locate selected T5 ";
const std::string CORVANE_STARTING = "Starting LED blink to locate selected Corvane...";

// The locate text: "%08x" gives eight digits, and the room is that of a request text.
constexpr std::size_t IP_BUFFER_SIZE = REQUEST_TEXT_ROOM;
} // namespace

std::int32_t StartLocateT5Worker(CParvexState* state, const DeviceIdentity& device)
{
    if (!state)
        return 1;
    try
    {
        state->Workers().Start(&LocateT5ThreadProc, std::make_shared<LocateOrder>(LocateOrder{
                                                        state->shared_from_this(), device}));
    }
    catch (const std::bad_alloc&)
    {
        ShowStatus(state, T5_UNREADABLE);
    }
    return 1;
}

std::int32_t StartLocateCorvaneWorker(CParvexState* state, const DeviceIdentity&)
{
    if (state)
        state->Workers().Start(&LocateCorvaneThreadProc, state->shared_from_this());
    return 1;
}

unsigned LocateT5ThreadProc(void* order)
{
    const auto* locate = static_cast<LocateOrder*>(order);
    return actions::LocateListedT5(locate->state.get(), locate->device);
}

unsigned LocateCorvaneThreadProc(void* state)
{
    try
    {
        ShowStatus(static_cast<CParvexState*>(state), CORVANE_STARTING);
    }
    catch (const std::bad_alloc&)
    {
    }
    return 1;
}

namespace actions
{
unsigned LocateListedT5(CParvexState* parvexState, const DeviceIdentity& device)
{
    unsigned exitCode = 0; // 1 from the moment a device was read
    try
    {
        if (parvexState->DeviceList().Empty())
        {
            ShowStatus(parvexState, NO_DEVICES_TO_LOCATE);
            return 0;
        }

        // Found again by its address and MAC text: a conflict may have rebuilt the list since
        // the click, and the entry that now stands at the selected index is another device.
        // The copy keeps the device's values whatever the search does to the list meanwhile.
        Device_Description CurrentDevice;
        std::string LocateString;
        try
        {
            if (!parvexState->DeviceList().CopyDevice(device, CurrentDevice))
            {
                ShowStatus(parvexState, SELECTED_DEVICE_GONE);
                return 0;
            }
            LocateString = T5_STARTING;
            exitCode = 1;
        }
        catch (const std::bad_alloc&)
        {
            ShowStatus(parvexState, T5_UNREADABLE);
            return 0;
        }
        ShowStatus(parvexState, LocateString);
        if (IsWindowGone(parvexState))
            return exitCode;
        const ActionResult result =
            LocateDevice(parvexState->Plan(), parvexState->DiscoveryPort(), CurrentDevice.ipaddr);
        ShowStatus(parvexState, LocateResultText(result, CurrentDevice.desc));
    }
    catch (const std::bad_alloc&)
    {
        // Not even a text could be made: the worker just ends.
    }
    return exitCode;
}

ActionResult LocateDevice(CBroadcastPlan& plan, std::uint16_t port, std::uint32_t ipaddr)
{
    ActionResult result;
    CDiscoverySocket channel(port);
    result.destination = GetSearchAddress(0, plan);
    std::array<char, IP_BUFFER_SIZE> ip_buffer{};
    std::snprintf(ip_buffer.data(), ip_buffer.size(), "%08x", static_cast<unsigned>(ipaddr));
    switch (channel.SendLocateRequest(result.destination, ip_buffer.data()))
    {
    case CDiscoverySocket::LocateAnswer::Acknowledged:
        result.outcome = ActionOutcome::Acknowledged;
        break;
    case CDiscoverySocket::LocateAnswer::NotAcknowledged:
        result.outcome = ActionOutcome::NotAcknowledged;
        break;
    case CDiscoverySocket::LocateAnswer::NotSent:
        result.outcome = ActionOutcome::SendFailed;
        break;
    }
    return result;
}

std::string LocateResultText(const ActionResult& result, const std::string& desc)
{
    if (result.outcome == ActionOutcome::Acknowledged)
        return T5_BLINKING + desc;
    return T5_NO_ANSWER;
}
} // namespace actions
