#include "actions/ActionStatus.h"

#include "search/ControlIds.h"
#include "search/ParvexState.h"

bool IsWindowGone(CParvexState* state)
{
    return state->IsWindowClosed();
}

void ShowStatus(CParvexState* state, const std::string& text)
{
    // The window's gate drops the call once the window has gone.
    state->Window().SetDlgItemText(IDC_STATUS, text);
}
