#include "platform/DetachedThread.h"

#include <windows.h>

#include <process.h>

#include <cstdint>
#include <memory>
#include <new>

namespace platform
{
namespace
{
unsigned __stdcall RunBody(void* parameter)
{
    const std::unique_ptr<std::function<void()>> body(
        static_cast<std::function<void()>*>(parameter));
    (*body)();
    return 0;
}
} // namespace

bool StartDetachedThread(std::function<void()> body)
{
    std::unique_ptr<std::function<void()>> owned;
    try
    {
        owned = std::make_unique<std::function<void()>>(std::move(body));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // _beginthreadex rather than CreateThread: the C runtime sets up its per-thread state.
    const std::uintptr_t handle = ::_beginthreadex(nullptr, 0, &RunBody, owned.get(), 0, nullptr);
    if (handle == 0)
        return false;
    owned.release(); // the thread owns it now
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
    return true;
}
} // namespace platform
