#include "search/WindowGate.h"

namespace
{
std::shared_ptr<CWindowCallQueue> QueueOf(const std::shared_ptr<CWindowOperations>& window)
{
    auto queue = window ? window->CallQueue() : nullptr;
    return queue ? queue : std::make_shared<CWindowCallQueue>();
}
} // namespace

CWindowGate::CWindowGate(std::shared_ptr<CWindowOperations> window)
    : m_pCalls(QueueOf(window)), m_pWindow(std::move(window))
{
}

void CWindowGate::Close()
{
    m_pCalls->Close();
    std::shared_ptr<CWindowOperations> released;
    {
        const std::lock_guard lock(m_Lock);
        released.swap(m_pWindow);
    }
    // `released` goes here, on the closing thread, unless a call under way still holds it.
}

bool CWindowGate::IsClosed() const
{
    return m_pCalls->IsClosed();
}

int CWindowGate::PendingCalls() const
{
    return m_pCalls->PendingCalls();
}

void CWindowGate::Apply(CWindowCall& call)
{
    std::shared_ptr<CWindowOperations> window;
    {
        // Only the copy is locked, never a call: a call may wait for the window's thread.
        const std::lock_guard lock(m_Lock);
        window = m_pWindow;
    }
    if (window)
        m_pCalls->Call([&] { window->Apply(call); });
}
