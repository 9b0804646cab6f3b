#include "platform/ShellOpen.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

// From here on SW_SHOWNORMAL and SW_SHOWMAXIMIZED are windows.h's macros, which the header's
// constants must equal: the show command is handed to the shell as it is.
static_assert(SW_SHOWNORMAL == 1 && SW_SHOWMAXIMIZED == 3);

namespace platform
{
namespace
{
// The shell may hand an open to an extension that is a COM object, so COM must be ready on the
// calling thread. A thread that already has it (a Qt window's thread has) keeps its own.
class CComShare
{
public:
    CComShare()
        : m_hResult(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))
    {
    }
    ~CComShare()
    {
        if (SUCCEEDED(m_hResult))
            ::CoUninitialize();
    }
    CComShare(const CComShare&) = delete;
    CComShare& operator=(const CComShare&) = delete;

private:
    HRESULT m_hResult;
};

const char* TextOrNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}
} // namespace

bool ShellOpen(const ShellRequest& request)
{
    // Handed an empty file, the shell would open whatever it takes for the current folder.
    if (request.file.empty())
        return false;
    CComShare com;
    const HINSTANCE result =
        ::ShellExecuteA(nullptr, TextOrNull(request.verb), request.file.c_str(),
                        TextOrNull(request.parameters), nullptr, request.showCommand);
    // The call's result is an error number up to 32, anything above means it was done.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
} // namespace platform
