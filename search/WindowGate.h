#pragma once

#include "search/WindowCallQueue.h"
#include "search/WindowOperations.h"

#include <memory>
#include <mutex>

// The window operations from any thread: each call goes through the window's call queue to its
// own thread, or runs on the caller's thread when the window has no queue. Closing closes that
// queue, the one cut-off: from then on every call is dropped (reads give empty text, -1, or an
// unticked box), so a worker that outlives the window never reaches it. Closing never waits.
class CWindowGate final : public CWindowOperations
{
public:
    explicit CWindowGate(std::shared_ptr<CWindowOperations> window);

    void Close();
    bool IsClosed() const;
    int PendingCalls() const;

    // Carries `call` to the window; once closed, drops it.
    void Apply(CWindowCall& call) override;

private:
    const std::shared_ptr<CWindowCallQueue> m_pCalls;
    mutable std::mutex m_Lock;
    // Released at close; a call under way keeps its own share.
    std::shared_ptr<CWindowOperations> m_pWindow;
};
