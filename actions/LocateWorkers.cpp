#include "actions/LocateWorkers.h"

#include "actions/ActionStatus.h"
#include "discovery/DiscoverySocket.h"
#include "search/ParvexState.h"

#include <array>
#include <cstdio>
#include <new>
#include <string>

namespace
{
const std::string T5_STARTING = "Starting LED blink to locate selected T5...";
const std::string T5_NO_ANSWER = "ERROR - Unable to start T5 blink routine";
const std::string T5_UNREADABLE = "ERROR - unable to locate selected T5 ";
const std::string CORVANE_STARTING = "Starting LED blink to locate selected Corvane...";

// The locate text: "%08x" gives eight digits, and the room is that of a request text.
constexpr std::size_t IP_BUFFER_SIZE = REQUEST_TEXT_ROOM;
} // namespace

std::int32_t StartLocateT5Worker(CParvexState* state)
{
    if (state)
        state->Workers().Start(&LocateT5ThreadProc, state->shared_from_this());
    return 1;
}

std::int32_t StartLocateCorvaneWorker(CParvexState* state)
{
    if (state)
        state->Workers().Start(&LocateCorvaneThreadProc, state->shared_from_this());
    return 1;
}

namespace
{
// The T5 worker's run: its exit code (1 from the moment a device was read), and its outcome.
unsigned LocateT5(CParvexState* state, ActionResult& outcome)
{
    unsigned result = 0;
    try
    {
        CDiscoverySocket channel(state->DiscoveryPort());
        if (state->m_DeviceList.Empty())
        {
            ShowStatus(state, NO_DEVICES_TO_LOCATE);
            return 0;
        }

        // The worker reads the selection itself: it locates what is selected now, and the
        // copy keeps the device's values whatever the search does to the list meanwhile.
        Device_Description CurrentDevice;
        std::string LocateString;
        try
        {
            const int selected = state->Window().GetSelectedDeviceLine();
            if (!state->m_DeviceList.CopyEntry(selected, CurrentDevice))
            {
                ShowStatus(state, NO_DEVICES_TO_LOCATE);
                return 0;
            }
            LocateString = T5_STARTING;
            result = 1;
        }
        catch (const std::bad_alloc&)
        {
            ShowStatus(state, T5_UNREADABLE);
            return 0;
        }
        ShowStatus(state, LocateString);
        if (IsWindowGone(state))
            return result;

        outcome.destination = GetSearchAddress(0, state);
        std::array<char, IP_BUFFER_SIZE> ip_buffer{};
        std::snprintf(ip_buffer.data(), ip_buffer.size(), "%08x",
                      static_cast<unsigned>(CurrentDevice.ipaddr));
        switch (channel.SendLocateRequest(outcome.destination, ip_buffer.data()))
        {
        case CDiscoverySocket::LocateAnswer::Acknowledged:
            outcome.outcome = ActionOutcome::Acknowledged;
            LocateString = T5_BLINKING + CurrentDevice.desc;
            ShowStatus(state, LocateString);
            break;
        case CDiscoverySocket::LocateAnswer::NotAcknowledged:
            outcome.outcome = ActionOutcome::NotAcknowledged;
            ShowStatus(state, T5_NO_ANSWER);
            break;
        case CDiscoverySocket::LocateAnswer::NotSent:
            outcome.outcome = ActionOutcome::SendFailed;
            ShowStatus(state, T5_NO_ANSWER);
            break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Not even a text could be made: the worker just ends.
    }
    return result;
}
} // namespace

unsigned LocateT5ThreadProc(void* parameter)
{
    ActionResult outcome;
    return LocateT5(static_cast<CParvexState*>(parameter), outcome);
}

ActionResult LocateT5Device(CParvexState* state)
{
    ActionResult outcome;
    LocateT5(state, outcome);
    return outcome;
}

unsigned LocateCorvaneThreadProc(void* parameter)
{
    auto* state = static_cast<CParvexState*>(parameter);
    try
    {
        ShowStatus(state, CORVANE_STARTING);
    }
    catch (const std::bad_alloc&)
    {
    }
    return 1;
}
