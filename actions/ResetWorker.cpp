#include "actions/ResetWorker.h"

#include "actions/ActionStatus.h"
#include "discovery/DiscoverySocket.h"
#include "search/BroadcastPlan.h"
#include "search/BusyWait.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"

#include <algorithm>
#include <array>
#include <new>

namespace
{
const std::string SENDING_RESET = "Sending Device Reset to ";
const std::string RESET_FAILED = "ERROR Resetting ";

// Sending part of the text could reset another device, so a text that does not fit whole is
// not sent at all.
bool FitsTheRequest(const std::string& mac)
{
    return mac.size() <= static_cast<std::size_t>(MAX_RESET_MAC_LENGTH);
}
} // namespace

unsigned ResetThreadProc(void* state)
{
    auto* parvexState = static_cast<CParvexState*>(state);
    try
    {
        std::array<char, RESET_MAC_BUFFER_SIZE> mac_buffer{};
        const int copied = parvexState->Window().GetDlgItemText(IDC_RESET_MAC, mac_buffer.data(),
                                                                RESET_MAC_BUFFER_SIZE);
        // A window that has gone answers with empty text, and an empty MAC text is a request
        // of its own: never send what the user did not type.
        if (copied < 0 || IsWindowGone(parvexState))
            return 1;
        const auto end = std::find(mac_buffer.begin(), mac_buffer.end() - 1, '\0');
        const std::string mac(mac_buffer.begin(), end);
        if (!FitsTheRequest(mac))
        {
            ShowStatus(parvexState, actions::ResetResultText(ActionResult{}, mac));
            return 1;
        }

        ShowStatus(parvexState, SENDING_RESET + mac);
        if (IsWindowGone(parvexState))
            return 1;
        const ActionResult result =
            actions::ResetDevice(parvexState->Plan(), parvexState->DiscoveryPort(), mac);
        const std::string ResetString = actions::ResetResultText(result, mac);
        // Its listed line says so at once, and until it answers again.
        if (result.outcome == ActionOutcome::Sent)
            parvexState->View().OnResetSent(mac);
        BusyWait(RESET_PAUSE_MS, parvexState->Workers().Closing());
        ShowStatus(parvexState, ResetString);
    }
    catch (const std::bad_alloc&)
    {
        // No memory for a text: the outcome cannot be shown, and the worker just ends.
    }
    return 1;
}

namespace actions
{
ActionResult ResetDevice(CBroadcastPlan& plan, std::uint16_t port, const std::string& mac)
{
    ActionResult result;
    if (!FitsTheRequest(mac))
        return result;
    CDiscoverySocket channel(port);
    result.destination = GetSearchAddress(0, plan);
    result.outcome = channel.SendReset(result.destination, mac) ? ActionOutcome::Sent
                                                                : ActionOutcome::SendFailed;
    return result;
}

std::string ResetResultText(const ActionResult& result, const std::string& mac)
{
    switch (result.outcome)
    {
    case ActionOutcome::Sent:
        return RESET_SENT;
    case ActionOutcome::SendFailed:
        return RESET_FAILED + mac;
    default:
        return "MAC Address too long - at most " + std::to_string(MAX_RESET_MAC_LENGTH) +
               " characters";
    }
}
} // namespace actions
