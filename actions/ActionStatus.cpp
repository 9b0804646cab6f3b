#include "actions/ActionStatus.h"

#include "search/ControlIds.h"
#include "search/ParvexState.h"

bool IsWindowGone(CParvexState* window)
{
    // The gate shuts a moment before the close signal is raised; a read that the shut gate
    // answered with empty text must count as the window gone, not as what the user typed.
    const auto* gate = dynamic_cast<const CWindowGate*>(&window->Window());
    return window->Closing().IsRaised() || (gate && gate->IsClosed());
}

void ShowStatus(CParvexState* window, const std::string& text)
{
    if (!IsWindowGone(window))
        window->Window().SetDlgItemText(IDC_STATUS, text);
}
