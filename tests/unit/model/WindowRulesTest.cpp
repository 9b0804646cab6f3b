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

// The main window's settings as the dialog writes them, in order.
class CSettingsLog final : public model::CBroadcastSettings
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
    model::ApplySettingsOutcome(model::DecideSettingsOutcome(true, true, 7), both);
    EXPECT_EQ(both.writes, (std::vector<std::string>{"address 7", "mode 4"}));

    CSettingsLog standard;
    model::ApplySettingsOutcome(model::DecideSettingsOutcome(false, true, 7), standard);
    EXPECT_EQ(standard.writes, std::vector<std::string>{"mode 2"});

    CSettingsLog refused;
    model::ApplySettingsOutcome(model::DecideSettingsOutcome(false, false, 7), refused);
    EXPECT_TRUE(refused.writes.empty());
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
