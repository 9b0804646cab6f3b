#include "model/BroadcastSettings.h"
#include "model/KeyRules.h"
#include "model/SettingsOutcome.h"
#include "search/BroadcastTargets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SettingsRow
{
    const char* name;
    bool bCustom;
    bool bStandard;
    SettingsOutcome expected;
};

const SettingsRow SETTINGS_ROWS[] = {
    {"CustomOnlyWritesAddressAndCustomMode",
     true,
     false,
     {true, true, 0x0A0800FFu, BROADCAST_CUSTOM}},
    {"StandardOnlyKeepsTheAddress", false, true, {true, false, 0, BROADCAST_STANDARD}},
    {"BothWritesAddressAndBothMode", true, true, {true, true, 0x0A0800FFu, BROADCAST_BOTH}},
    {"NeitherIsRefused", false, false, {false, false, 0, BROADCAST_STANDARD}},
};

TEST(SettingsOutcomeTest, EachCombinationOfTheCheckBoxes)
{
    for (const SettingsRow& row : SETTINGS_ROWS)
    {
        SCOPED_TRACE(row.name);
        const SettingsOutcome outcome =
            DecideSettingsOutcome(row.bCustom, row.bStandard, 0x0A0800FFu);
        EXPECT_EQ(outcome.bAccepted, row.expected.bAccepted);
        EXPECT_EQ(outcome.bSetAddress, row.expected.bSetAddress);
        if (outcome.bSetAddress)
        {
            EXPECT_EQ(outcome.dwAddress, row.expected.dwAddress);
        }
        if (outcome.bAccepted)
        {
            EXPECT_EQ(outcome.nMode, row.expected.nMode);
        }
    }
}

// The main window's settings as the dialog writes them, in order.
class CSettingsLog final : public CBroadcastSettings
{
public:
    std::uint32_t GetCustomBroadcast() const override { return 0; }
    void SetCustomBroadcast(std::uint32_t address) override
    {
        writes.push_back("address " + std::to_string(address));
    }
    std::int32_t GetBroadcastMode() const override { return 0; }
    void SetBroadcastMode(std::int32_t mode) override
    {
        writes.push_back("mode " + std::to_string(mode));
    }
    std::vector<std::string> writes;
};

TEST(SettingsOutcomeTest, AnAcceptedOutcomeWritesTheAddressBeforeTheMode)
{
    CSettingsLog both;
    ApplySettingsOutcome(DecideSettingsOutcome(true, true, 7), both);
    EXPECT_EQ(both.writes, (std::vector<std::string>{"address 7", "mode 4"}));

    CSettingsLog standard;
    ApplySettingsOutcome(DecideSettingsOutcome(false, true, 7), standard);
    EXPECT_EQ(standard.writes, std::vector<std::string>{"mode 2"});

    CSettingsLog refused;
    ApplySettingsOutcome(DecideSettingsOutcome(false, false, 7), refused);
    EXPECT_TRUE(refused.writes.empty());
}

TEST(SettingsOutcomeTest, CheckBoxesOpenAsTheModeSays)
{
    EXPECT_TRUE(IsCustomChecked(BROADCAST_CUSTOM));
    EXPECT_FALSE(IsStandardChecked(BROADCAST_CUSTOM));
    EXPECT_FALSE(IsCustomChecked(BROADCAST_STANDARD));
    EXPECT_TRUE(IsStandardChecked(BROADCAST_STANDARD));
    EXPECT_TRUE(IsCustomChecked(BROADCAST_BOTH));
    EXPECT_TRUE(IsStandardChecked(BROADCAST_BOTH));
}

struct KeyRow
{
    const char* name;
    DialogKey key;
    KeyContext context;
    KeyAction expected;
};

const KeyRow KEY_ROWS[] = {
    {"EnterOnAButtonClicksIt", DialogKey::Enter, {true, true, true}, KeyAction::ClickFocusedButton},
    {"EnterElsewhereClicksTheDefault",
     DialogKey::Enter,
     {false, true, true},
     KeyAction::ClickDefaultButton},
    {"EnterWithADisabledDefaultDoesNothing",
     DialogKey::Enter,
     {false, true, false},
     KeyAction::Ignore},
    {"EnterWithNoDefaultIsOk", DialogKey::Enter, {false, false, false}, KeyAction::OkCommand},
    {"EscapeIsCancelEvenOnAButton",
     DialogKey::Escape,
     {true, true, true},
     KeyAction::CancelCommand},
    {"F1ShowsHelp", DialogKey::F1, {}, KeyAction::ShowHelp},
    {"OtherKeysGoToTheControl", DialogKey::Other, {true, true, true}, KeyAction::PassOn},
};

struct PressRow
{
    const char* name;
    PressedKey key;
    KeyModifiers modifiers; // Shift, Ctrl, Alt
    DialogKey expected;
};

const PressRow PRESS_ROWS[] = {
    {"ReturnAloneIsEnter", PressedKey::Return, {}, DialogKey::Enter},
    {"ShiftReturnIsEnter", PressedKey::Return, {true, false, false}, DialogKey::Enter},
    {"CtrlReturnIsEnter", PressedKey::Return, {false, true, false}, DialogKey::Enter},
    {"CtrlShiftReturnIsEnter", PressedKey::Return, {true, true, false}, DialogKey::Enter},
    {"AltReturnIsASystemKey", PressedKey::Return, {false, false, true}, DialogKey::Other},
    {"EscapeAloneIsEscape", PressedKey::Escape, {}, DialogKey::Escape},
    {"ShiftEscapeIsEscape", PressedKey::Escape, {true, false, false}, DialogKey::Escape},
    {"CtrlEscapeIsEscape", PressedKey::Escape, {false, true, false}, DialogKey::Escape},
    {"AltEscapeIsASystemKey", PressedKey::Escape, {false, false, true}, DialogKey::Other},
    {"F1AloneIsHelp", PressedKey::F1, {}, DialogKey::F1},
    {"ShiftF1IsNotHelp", PressedKey::F1, {true, false, false}, DialogKey::Other},
    {"CtrlF1IsNotHelp", PressedKey::F1, {false, true, false}, DialogKey::Other},
    {"AltF1IsNotHelp", PressedKey::F1, {false, false, true}, DialogKey::Other},
    {"AnyOtherKeyStaysOther", PressedKey::Other, {true, true, false}, DialogKey::Other},
};

TEST(KeyRulesTest, ModifiersAsTheDialogManagerTakesThem)
{
    for (const PressRow& row : PRESS_ROWS)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DialogKeyOf(row.key, row.modifiers), row.expected);
    }
}

TEST(KeyRulesTest, EnterEscapeAndF1)
{
    for (const KeyRow& row : KEY_ROWS)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DecideKeyAction(row.key, row.context), row.expected);
    }
}
} // namespace
