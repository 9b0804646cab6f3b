/*
 * Each named operation packs its arguments into a CWindowCall and hands it to the virtual Apply(),
 * then reads the answer back from the same value. A class that overrides Apply() alone therefore
 * gets them all, and a call that Apply() leaves untouched returns the nResult it was packed with.
 */
#include "search/WindowOperations.h"

using Kind = CWindowCall::Kind;

int CWindowOperations::Run(CWindowCall call)
{
    Apply(call);
    return call.nResult;
}

void CWindowOperations::SetDlgItemText(int id, const std::string& text)
{
    Run({.kind = Kind::SetDlgItemText, .nId = id, .strText = text});
}

int CWindowOperations::GetDlgItemText(int id, char* buffer, int capacity)
{
    // A dropped read gives empty text.
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    // nResult stays 0 here, so a dropped read reports no characters, matching the buffer emptied
    // above.
    return Run({.kind = Kind::GetDlgItemText, .nId = id, .pBuffer = buffer, .nCapacity = capacity});
}

void CWindowOperations::AddDeviceLine(const std::string& text, const std::string& tip)
{
    Run({.kind = Kind::AddDeviceLine, .strText = text, .strTip = tip});
}

void CWindowOperations::SetDeviceLine(int index, const std::string& text, const std::string& tip)
{
    Run({.kind = Kind::SetDeviceLine, .nValue = index, .strText = text, .strTip = tip});
}

void CWindowOperations::SelectDeviceLine(int index)
{
    Run({.kind = Kind::SelectDeviceLine, .nValue = index});
}

int CWindowOperations::GetSelectedDeviceLine()
{
    // Starts at -1 because 0 would name the first line as selected if the call were dropped.
    return Run({.kind = Kind::GetSelectedDeviceLine, .nResult = -1});
}

void CWindowOperations::ResetDeviceLines()
{
    Run({.kind = Kind::ResetDeviceLines});
}

int CWindowOperations::GetCheck()
{
    return Run({.kind = Kind::GetCheck});
}

void CWindowOperations::SetCheck(int state)
{
    Run({.kind = Kind::SetCheck, .nValue = state});
}

int CWindowOperations::AddString(const std::string& text)
{
    // A dropped add answers -1, which cannot be mistaken for index 0.
    return Run({.kind = Kind::AddString, .strText = text, .nResult = -1});
}

void CWindowOperations::SetCurSel(int index)
{
    Run({.kind = Kind::SetCurSel, .nValue = index});
}

int CWindowOperations::GetCurSel()
{
    return Run({.kind = Kind::GetCurSel, .nResult = -1});
}
