#include "search/WindowGate.h"

CWindowGate::CWindowGate(std::shared_ptr<CWindowOperations> window) : m_pWindow(std::move(window))
{
}

void CWindowGate::Close()
{
    std::shared_ptr<CWindowOperations> released;
    {
        std::lock_guard lock(m_Lock);
        released.swap(m_pWindow);
    }
    // `released` goes here, on the closing thread, unless a call under way still holds it.
}

bool CWindowGate::IsClosed() const
{
    return Target() == nullptr;
}

std::shared_ptr<CWindowOperations> CWindowGate::Target() const
{
    // The lock covers only the copy, never a call: a call may wait for the window's thread.
    std::lock_guard lock(m_Lock);
    return m_pWindow;
}

void CWindowGate::SetDlgItemText(int id, const std::string& text)
{
    if (const auto window = Target())
        window->SetDlgItemText(id, text);
}

int CWindowGate::GetDlgItemText(int id, char* buffer, int capacity)
{
    if (const auto window = Target())
        return window->GetDlgItemText(id, buffer, capacity);
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    return 0;
}

void CWindowGate::AddDeviceLine(const std::string& text)
{
    if (const auto window = Target())
        window->AddDeviceLine(text);
}

void CWindowGate::SelectDeviceLine(int index)
{
    if (const auto window = Target())
        window->SelectDeviceLine(index);
}

int CWindowGate::GetSelectedDeviceLine()
{
    const auto window = Target();
    return window ? window->GetSelectedDeviceLine() : -1;
}

void CWindowGate::ResetDeviceLines()
{
    if (const auto window = Target())
        window->ResetDeviceLines();
}

int CWindowGate::GetCheck()
{
    const auto window = Target();
    return window ? window->GetCheck() : 0;
}

void CWindowGate::SetCheck(int state)
{
    if (const auto window = Target())
        window->SetCheck(state);
}

int CWindowGate::AddString(const std::string& text)
{
    const auto window = Target();
    return window ? window->AddString(text) : -1;
}

void CWindowGate::SetCurSel(int index)
{
    if (const auto window = Target())
        window->SetCurSel(index);
}

int CWindowGate::GetCurSel()
{
    const auto window = Target();
    return window ? window->GetCurSel() : -1;
}
