#include "actions/ActionStatus.h"

#include "search/ControlIds.h"
#include "search/ParvexState.h"

bool IsWindowGone(CParvexState* window)
{
    return window->IsWindowClosed();
}

void ShowStatus(CParvexState* window, const std::string& text)
{
    if (!IsWindowGone(window))
        window->Window().SetDlgItemText(IDC_STATUS, text);
}
