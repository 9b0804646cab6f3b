#include "model/KeyRules.h"
#include "model/SettingsOutcome.h"
#include "search/BroadcastPlan.h"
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
    model::SettingsOutcome expected;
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
        const model::SettingsOutcome outcome =
            model::DecideSettingsOutcome(row.bCustom, row.bStandard, 0x0A0800FFu);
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

// What an outcome leaves in a plan that held custom mode with 10.0.0.255: an accepted one its
// mode, and its address only when the custom broadcast is checked; a refused one nothing.
TEST(SettingsOutcomeTest, AnAcceptedOutcomeWritesThePlan)
{
    const struct
    {
        const char* name;
        bool bCustom, bStandard;
        std::int32_t nMode;
        std::uint32_t dwAddress;
    } rows[] = {
        {"both", true, true, BROADCAST_BOTH, 7},
        {"custom", true, false, BROADCAST_CUSTOM, 7},
        {"standard_keeps_the_address", false, true, BROADCAST_STANDARD, 0x0A0000FF},
        {"refused_writes_nothing", false, false, BROADCAST_CUSTOM, 0x0A0000FF},
    };
    for (const auto& row : rows)
    {
        CBroadcastPlan plan;
        plan.SetCustomBroadcast(0x0A0000FF);
        plan.SetBroadcastMode(BROADCAST_CUSTOM);
        model::ApplySettingsOutcome(model::DecideSettingsOutcome(row.bCustom, row.bStandard, 7),
                                    plan);
        EXPECT_EQ(plan.GetBroadcastMode(), row.nMode) << row.name;
        EXPECT_EQ(plan.GetCustomBroadcast(), row.dwAddress) << row.name;
    }
}

TEST(SettingsOutcomeTest, CheckBoxesOpenAsTheModeSays)
{
    EXPECT_TRUE(model::IsCustomChecked(BROADCAST_CUSTOM));
    EXPECT_FALSE(model::IsStandardChecked(BROADCAST_CUSTOM));
    EXPECT_FALSE(model::IsCustomChecked(BROADCAST_STANDARD));
    EXPECT_TRUE(model::IsStandardChecked(BROADCAST_STANDARD));
    EXPECT_TRUE(model::IsCustomChecked(BROADCAST_BOTH));
    EXPECT_TRUE(model::IsStandardChecked(BROADCAST_BOTH));
}

struct KeyRow
{
    const char* name;
    model::DialogKey key;
    model::KeyContext context;
    model::KeyAction expected;
};

const KeyRow KEY_ROWS[] = {
    {"EnterOnAButtonClicksIt",
     model::DialogKey::Enter,
     {true, true, true},
     model::KeyAction::ClickFocusedButton},
    {"EnterElsewhereClicksTheDefault",
     model::DialogKey::Enter,
     {false, true, true},
     model::KeyAction::ClickDefaultButton},
    {"EnterWithADisabledDefaultDoesNothing",
     model::DialogKey::Enter,
     {false, true, false},
     model::KeyAction::Ignore},
    {"EnterWithNoDefaultIsOk",
     model::DialogKey::Enter,
     {false, false, false},
     model::KeyAction::OkCommand},
    {"EscapeIsCancelEvenOnAButton",
     model::DialogKey::Escape,
     {true, true, true},
     model::KeyAction::CancelCommand},
    {"F1ShowsHelp", model::DialogKey::F1, {}, model::KeyAction::ShowHelp},
    {"OtherKeysGoToTheControl",
     model::DialogKey::Other,
     {true, true, true},
     model::KeyAction::PassOn},
};

struct PressRow
{
    const char* name;
    model::PressedKey key;
    model::KeyModifiers modifiers; // Shift, Ctrl, Alt
    model::DialogKey expected;
};

const PressRow PRESS_ROWS[] = {
    {"ReturnAloneIsEnter", model::PressedKey::Return, {}, model::DialogKey::Enter},
    {"ShiftReturnIsEnter",
     model::PressedKey::Return,
     {true, false, false},
     model::DialogKey::Enter},
    {"CtrlReturnIsEnter", model::PressedKey::Return, {false, true, false}, model::DialogKey::Enter},
    {"CtrlShiftReturnIsEnter",
     model::PressedKey::Return,
     {true, true, false},
     model::DialogKey::Enter},
    {"AltReturnIsASystemKey",
     model::PressedKey::Return,
     {false, false, true},
     model::DialogKey::Other},
    {"EscapeAloneIsEscape", model::PressedKey::Escape, {}, model::DialogKey::Escape},
    {"ShiftEscapeIsEscape",
     model::PressedKey::Escape,
     {true, false, false},
     model::DialogKey::Escape},
    {"CtrlEscapeIsEscape",
     model::PressedKey::Escape,
     {false, true, false},
     model::DialogKey::Escape},
    {"AltEscapeIsASystemKey",
     model::PressedKey::Escape,
     {false, false, true},
     model::DialogKey::Other},
    {"F1AloneIsHelp", model::PressedKey::F1, {}, model::DialogKey::F1},
    {"ShiftF1IsNotHelp", model::PressedKey::F1, {true, false, false}, model::DialogKey::Other},
    {"CtrlF1IsNotHelp", model::PressedKey::F1, {false, true, false}, model::DialogKey::Other},
    {"AltF1IsNotHelp", model::PressedKey::F1, {false, false, true}, model::DialogKey::Other},
    {"AnyOtherKeyStaysOther",
     model::PressedKey::Other,
     {true, true, false},
     model::DialogKey::Other},
};

TEST(KeyRulesTest, ModifiersAsTheDialogManagerTakesThem)
{
    for (const PressRow& row : PRESS_ROWS)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(model::DialogKeyOf(row.key, row.modifiers), row.expected);
    }
}

TEST(KeyRulesTest, EnterEscapeAndF1)
{
    for (const KeyRow& row : KEY_ROWS)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(model::DecideKeyAction(row.key, row.context), row.expected);
    }
}
} // namespace
