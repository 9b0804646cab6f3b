#include "actions/ActionStatus.h"

#include "search/ControlIds.h"
#include "search/ParvexState.h"

bool IsWindowGone(CParvexState* window)
{
    return window->IsWindowClosed();
}

void ShowStatus(CParvexState* window, const std::string& text)
{
    // The window's gate drops the call once the window has gone.
    window->Window().SetDlgItemText(IDC_STATUS, text);
}
