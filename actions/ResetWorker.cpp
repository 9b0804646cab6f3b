#include "actions/ResetWorker.h"

#include "actions/ActionStatus.h"
#include "discovery/DiscoverySocket.h"
#include "search/BusyWait.h"
#include "search/ControlIds.h"
#include "search/ParvexState.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>

namespace
{
const std::string SENDING_RESET = "Sending Device Reset to ";
const std::string RESET_FAILED = "ERROR Resetting ";
} // namespace

unsigned ResetThreadProc(void* parameter)
{
    ResetDevice(static_cast<CParvexState*>(parameter));
    return 1;
}

ActionResult ResetDevice(CParvexState* state)
{
    ActionResult result;
    try
    {
        CDiscoverySocket channel(state->DiscoveryPort());

        std::array<char, RESET_MAC_BUFFER_SIZE> mac_buffer{};
        const int copied =
            state->Window().GetDlgItemText(IDC_RESET_MAC, mac_buffer.data(), RESET_MAC_BUFFER_SIZE);
        // A window that has gone answers with empty text, and an empty MAC text is a request
        // of its own: never send what the user did not type.
        if (copied < 0 || IsWindowGone(state))
            return result;
        const auto end = std::find(mac_buffer.begin(), mac_buffer.end() - 1, '\0');
        const std::string mac(mac_buffer.begin(), end);

        // Sending part of the text could reset another device, so a text that does not fit
        // whole is not sent at all, and takes no destination from the subnet rotation.
        if (mac.size() > static_cast<std::size_t>(MAX_RESET_MAC_LENGTH))
        {
            ShowStatus(state, "MAC Address too long - at most " +
                                  std::to_string(MAX_RESET_MAC_LENGTH) + " characters");
            return result;
        }

        std::string ResetString = SENDING_RESET + mac;
        ShowStatus(state, ResetString);
        if (IsWindowGone(state))
            return result;
        result.destination = GetSearchAddress(0, state);
        const bool ok = channel.SendReset(result.destination, mac);
        result.outcome = ok ? ActionOutcome::Sent : ActionOutcome::SendFailed;
        ResetString = ok ? RESET_SENT : RESET_FAILED + mac;

        BusyWait(RESET_PAUSE_MS, state->Workers().Closing());
        ShowStatus(state, ResetString);
    }
    catch (const std::bad_alloc&)
    {
        // No memory for a text: the outcome cannot be shown, and the worker just ends.
    }
    return result;
}
