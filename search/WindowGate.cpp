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

template <typename Apply> bool CWindowGate::Forward(Apply&& apply)
{
    std::shared_ptr<CWindowOperations> window;
    {
        // Only the copy is locked, never a call: a call may wait for the window's thread.
        const std::lock_guard lock(m_Lock);
        window = m_pWindow;
    }
    return window && m_pCalls->Call([&] { apply(*window); });
}

void CWindowGate::SetDlgItemText(int id, const std::string& text)
{
    Forward([&](CWindowOperations& window) { window.SetDlgItemText(id, text); });
}

int CWindowGate::GetDlgItemText(int id, char* buffer, int capacity)
{
    int copied = 0;
    if (!Forward([&](CWindowOperations& window)
                 { copied = window.GetDlgItemText(id, buffer, capacity); }) &&
        buffer && capacity > 0)
        buffer[0] = '\0';
    return copied;
}

void CWindowGate::AddDeviceLine(const std::string& text)
{
    Forward([&](CWindowOperations& window) { window.AddDeviceLine(text); });
}

void CWindowGate::SelectDeviceLine(int index)
{
    Forward([&](CWindowOperations& window) { window.SelectDeviceLine(index); });
}

int CWindowGate::GetSelectedDeviceLine()
{
    int selected = -1;
    Forward([&](CWindowOperations& window) { selected = window.GetSelectedDeviceLine(); });
    return selected;
}

void CWindowGate::ResetDeviceLines()
{
    Forward([&](CWindowOperations& window) { window.ResetDeviceLines(); });
}

int CWindowGate::GetCheck()
{
    int state = 0;
    Forward([&](CWindowOperations& window) { state = window.GetCheck(); });
    return state;
}

void CWindowGate::SetCheck(int state)
{
    Forward([&](CWindowOperations& window) { window.SetCheck(state); });
}

int CWindowGate::AddString(const std::string& text)
{
    int index = -1;
    Forward([&](CWindowOperations& window) { index = window.AddString(text); });
    return index;
}

void CWindowGate::SetCurSel(int index)
{
    Forward([&](CWindowOperations& window) { window.SetCurSel(index); });
}

int CWindowGate::GetCurSel()
{
    int index = -1;
    Forward([&](CWindowOperations& window) { index = window.GetCurSel(); });
    return index;
}
