#pragma once

#include "search/WindowOperations.h"

#include <memory>

class CTemplateDialog;
class CWindowCallQueue;

// The window operations on a Qt dialog's widgets, applied on the window's thread. Other
// threads reach them through a CWindowGate, which carries each call over by the call queue
// given here: a queued invoke on the dialog wakes the window's event loop, which modal dialogs
// and message boxes keep serving.
class CQtWindowOperations final : public CWindowOperations
{
public:
    // Made on the window's thread; `window` must be built from the main window's template and
    // outlive the queue's closing.
    explicit CQtWindowOperations(CTemplateDialog& window);

    std::shared_ptr<CWindowCallQueue> CallQueue() override { return m_pCalls; }

    // Window thread.
    void Apply(CWindowCall& call) override;

private:
    CTemplateDialog& m_Window;
    const std::shared_ptr<CWindowCallQueue> m_pCalls;
};
