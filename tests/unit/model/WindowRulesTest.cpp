/*
 * Checks the decisions behind the dialogs without opening a window: what confirming the broadcast
 * settings writes, how the check boxes open, and what a key press leads to. For the settings, each
 * row is turned into an outcome, which is then applied to a recording log and to a real
 * CBroadcastPlan; both must end with the same mode and address. For the keys, ContextOf derives
 * the focus and default button state from a dialog template, and the rules decide from that state,
 * the key and its modifiers. A last table hands the rules contexts built by hand.
 */
#include "model/KeyRules.h"
#include "model/SettingsOutcome.h"
#include "search/BroadcastPlan.h"
#include "search/BroadcastTargets.h"
#include "support/KeyRows.h"
#include "support/NamedRows.h"
#include "support/SettingsRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ::PrintTo;

// The broadcast settings as Configure leaves them, and its writes in order.
class CSettingsLog
{
public:
    // The four accessors carry the same names as those of CBroadcastPlan, so ApplySettingsOutcome
    // can work on either object. Renaming one here breaks the call.
    std::uint32_t GetCustomBroadcast() const { return m_dwAddress; }
    void SetCustomBroadcast(std::uint32_t address)
    {
        m_dwAddress = address;
        // An entry is added even when the value stays the same, so a needless write shows up in
        // the comparison just as a missing one does.
        writes.push_back("address " + std::to_string(address));
    }
    std::int32_t GetBroadcastMode() const { return m_nMode; }
    void SetBroadcastMode(std::int32_t mode)
    {
        m_nMode = mode;
        writes.push_back("mode " + std::to_string(mode));
    }

    std::uint32_t m_dwAddress = settingsrows::START_ADDRESS;
    std::int32_t m_nMode = settingsrows::START_MODE;
    std::vector<std::string> writes;
};

class SettingsOutcomeRows : public ::testing::TestWithParam<settingsrows::ConfigureRow>
{
};

TEST_P(SettingsOutcomeRows, DecidedAndWrittenAddressBeforeMode)
{
    const settingsrows::ConfigureRow& row = GetParam();
    const model::SettingsOutcome outcome =
        model::DecideSettingsOutcome(row.bCustom, row.bStandard, row.dwTyped);
    EXPECT_EQ(outcome.bAccepted, row.bAccepted);
    EXPECT_EQ(outcome.bSetAddress, row.bAddressWritten);

    CSettingsLog settings;
    model::ApplySettingsOutcome(outcome, settings);
    EXPECT_EQ(settings.m_nMode, row.nMode);
    EXPECT_EQ(settings.m_dwAddress, row.dwAddress);
    // The final values look the same whichever setter ran first; only this list shows that the
    // address was written before the mode.
    EXPECT_EQ(settings.writes, settingsrows::WritesOf(row));

    // The same on the main window's own plan.
    CBroadcastPlan plan;
    // The plan is first brought to the log's start values, so that a row which leaves a value
    // unwritten expects the same result from both.
    plan.SetCustomBroadcast(settingsrows::START_ADDRESS);
    plan.SetBroadcastMode(settingsrows::START_MODE);
    model::ApplySettingsOutcome(outcome, plan);
    EXPECT_EQ(plan.GetBroadcastMode(), row.nMode);
    EXPECT_EQ(plan.GetCustomBroadcast(), row.dwAddress);
}

INSTANTIATE_TEST_SUITE_P(Configure, SettingsOutcomeRows,
                         ::testing::ValuesIn(settingsrows::CONFIGURE_ROWS), RowName{});

class SettingsOpeningRows : public ::testing::TestWithParam<settingsrows::OpeningRow>
{
};

TEST_P(SettingsOpeningRows, CheckBoxesOpenAsTheModeSays)
{
    const settingsrows::OpeningRow& row = GetParam();
    EXPECT_EQ(model::IsCustomChecked(row.nMode), row.bCustom);
    EXPECT_EQ(model::IsStandardChecked(row.nMode), row.bStandard);
}

INSTANTIATE_TEST_SUITE_P(Opening, SettingsOpeningRows,
                         ::testing::ValuesIn(settingsrows::OPENING_ROWS), RowName{});

// What the dialog's keyboard handling knows when the key goes down: the dialogs open with every
// control enabled.
model::KeyContext ContextOf(const keyrows::KeyRow& row)
{
    const model::DialogTemplate& dialog = keyrows::TemplateOf(row.nDialog);
    const model::ControlTemplate* focus = model::FindControl(dialog, row.nFocusId);
    model::KeyContext context;
    // A focus id that the dialog lacks gives null and counts as focus away from a push button. A
    // default push button is a push button too, so both kinds are tested.
    context.bFocusOnEnabledPushButton = focus && (focus->kind == model::ControlKind::PushButton ||
                                                  focus->kind == model::ControlKind::DefPushButton);
    for (const model::ControlTemplate& control : dialog.controls)
        context.bHasDefaultButton |= control.kind == model::ControlKind::DefPushButton;
    context.bDefaultButtonEnabled = context.bHasDefaultButton;
    return context;
}

class KeyRules : public ::testing::TestWithParam<keyrows::KeyRow>
{
};

TEST_P(KeyRules, EachKeyInEachDialog)
{
    const keyrows::KeyRow& row = GetParam();
    // Without this check a wrong id in a row would pass unnoticed as "focus is elsewhere" and test
    // a different situation from the one named.
    ASSERT_NE(model::FindControl(keyrows::TemplateOf(row.nDialog), row.nFocusId), nullptr)
        << "the focused control is one of the dialog's";
    EXPECT_EQ(model::DecideKeyAction(model::DialogKeyOf(row.key, row.modifiers), ContextOf(row)),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, KeyRules, ::testing::ValuesIn(keyrows::KEY_ROWS), RowName{});

// Situations no dialog of the program has, which the rules still answer.
struct RuleRow
{
    const char* name;
    model::PressedKey key;
    model::KeyModifiers modifiers;
    model::KeyContext context;
    model::KeyAction expected;
};

// A disabled button with the focus has no flag of its own: it only leaves
// bFocusOnEnabledPushButton false. Ctrl+Enter there therefore meets the same context as Enter on
// some other control, and both click the default button.
const RuleRow RULE_ROWS[] = {
    {"EnterElsewhereClicksAnEnabledDefault",
     model::PressedKey::Return,
     {},
     {false, true, true},
     model::KeyAction::ClickDefaultButton},
    {"EnterWithADisabledDefaultDoesNothing",
     model::PressedKey::Return,
     {},
     {false, true, false},
     model::KeyAction::Ignore},
    {"CtrlEnterOnADisabledButtonFallsToTheDefault",
     model::PressedKey::Return,
     {false, true, false},
     {false, true, true},
     model::KeyAction::ClickDefaultButton},
    {"AnyOtherKeyGoesToTheControl",
     model::PressedKey::Other,
     {true, true, false},
     {true, true, true},
     model::KeyAction::PassOn},
};

TEST(KeyRulesBeyondTheDialogs, AnswerEverySituation)
{
    for (const RuleRow& row : RULE_ROWS)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(model::DecideKeyAction(model::DialogKeyOf(row.key, row.modifiers), row.context),
                  row.expected);
    }
}
} // namespace
