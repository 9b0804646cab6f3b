#pragma once

// The settings dialog's outcomes: which check boxes and which address give which broadcast
// settings, and how the dialog opens for each mode. One table that the window model's test
// checks against its rules and that each window's settings-dialog test plays on the real dialog.

#include "search/BroadcastPlan.h"
#include "search/BroadcastTargets.h"

#include "support/NamedRows.h"

#include <cstdint>
#include <string>
#include <vector>

namespace settingsrows
{
using ::PrintTo;

// The main window's settings before each row's Configure.
constexpr std::uint32_t START_ADDRESS = 0x0A0000FFu; // 10.0.0.255
constexpr std::int32_t START_MODE = BROADCAST_STANDARD;

struct ConfigureRow
{
    const char* name;
    bool bCustom;
    bool bStandard;
    const char* fields[4];   // the address control's four fields as typed; blank ones read as 0
    std::uint32_t dwTyped;   // what the address control gives for them
    bool bAccepted;          // false: the message box, and the dialog stays open
    bool bAddressWritten;    // the address goes in before the mode
    std::int32_t nMode;      // the main window's mode afterwards
    std::uint32_t dwAddress; // its custom address afterwards
};

inline constexpr ConfigureRow CONFIGURE_ROWS[] = {
    {"CustomOnlyTakesTheAddress",
     true,
     false,
     {"192", "168", "1", "255"},
     0xC0A801FFu,
     true,
     true,
     BROADCAST_CUSTOM,
     0xC0A801FFu},
    {"StandardOnlyDropsTheTypedAddress",
     false,
     true,
     {"192", "168", "1", "255"},
     0xC0A801FFu,
     true,
     false,
     BROADCAST_STANDARD,
     START_ADDRESS},
    {"BothGiveModeFourAndTakeTheAddress",
     true,
     true,
     {"192", "168", "1", "255"},
     0xC0A801FFu,
     true,
     true,
     BROADCAST_BOTH,
     0xC0A801FFu},
    {"CustomWithABlankAddressSetsZero",
     true,
     false,
     {"", "", "", ""},
     0u,
     true,
     true,
     BROADCAST_CUSTOM,
     0u},
    {"BlankFieldsOfAPartialAddressAreZero",
     true,
     true,
     {"172", "", "5", ""},
     0xAC000500u,
     true,
     true,
     BROADCAST_BOTH,
     0xAC000500u},
    {"NeitherIsRefusedAndChangesNothing",
     false,
     false,
     {"192", "168", "1", "255"},
     0xC0A801FFu,
     false,
     false,
     START_MODE,
     START_ADDRESS},
};

// The main window's settings as Configure writes them for `row`, in order, each as "address N"
// or "mode N" with N in decimal.
inline std::vector<std::string> WritesOf(const ConfigureRow& row)
{
    std::vector<std::string> writes;
    if (row.bAddressWritten)
        writes.push_back("address " + std::to_string(row.dwAddress));
    if (row.bAccepted)
        writes.push_back("mode " + std::to_string(row.nMode));
    return writes;
}

struct OpeningRow
{
    const char* name;
    std::int32_t nMode;
    std::uint32_t dwAddress;
    bool bCustom; // the check boxes as the dialog opens
    bool bStandard;
    const char* fields[4]; // the address as its four fields show it
};

inline constexpr OpeningRow OPENING_ROWS[] = {
    {"CustomOnly", BROADCAST_CUSTOM, 0x0A4D00FFu, true, false, {"10", "77", "0", "255"}},
    {"StandardOnlyAsTheProgramStarts",
     BROADCAST_STANDARD,
     0xFFFFFFFFu,
     false,
     true,
     {"255", "255", "255", "255"}},
    {"Both", BROADCAST_BOTH, 0xC0A80105u, true, true, {"192", "168", "1", "5"}},
};

// The main window's settings before each configure row.
inline CBroadcastPlan StartPlan()
{
    CBroadcastPlan plan;
    plan.SetCustomBroadcast(START_ADDRESS);
    plan.SetBroadcastMode(START_MODE);
    return plan;
}

// The main window's settings that `row` opens the dialog on.
inline CBroadcastPlan PlanOf(const OpeningRow& row)
{
    CBroadcastPlan plan;
    plan.SetCustomBroadcast(row.dwAddress);
    plan.SetBroadcastMode(row.nMode);
    return plan;
}
} // namespace settingsrows
