#include "model/SettingsOutcome.h"

#include "search/BroadcastPlan.h"

namespace model
{
SettingsOutcome DecideSettingsOutcome(bool bCustomChecked, bool bStandardChecked,
                                      std::uint32_t dwAddress)
{
    SettingsOutcome outcome;
    outcome.nMode = BROADCAST_STANDARD;
    if (bCustomChecked)
    {
        outcome.nMode = BROADCAST_CUSTOM;
        outcome.bSetAddress = true;
        outcome.dwAddress = dwAddress;
        outcome.bAccepted = true;
    }
    if (bStandardChecked)
    {
        if (outcome.nMode == BROADCAST_CUSTOM)
            outcome.nMode = BROADCAST_BOTH;
        outcome.bAccepted = true;
    }
    return outcome;
}

bool IsCustomChecked(std::int32_t mode)
{
    return mode == BROADCAST_CUSTOM || mode == BROADCAST_BOTH;
}

bool IsStandardChecked(std::int32_t mode)
{
    return mode == BROADCAST_STANDARD || mode == BROADCAST_BOTH;
}
} // namespace model
