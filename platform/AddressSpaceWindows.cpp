#include "platform/AddressSpace.h"

#include "platform/WindowsHeaders.h"

namespace platform
{
bool CanReserveAddressSpace(std::size_t bytes)
{
    void* const reserved = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
    if (!reserved)
        return false;
    ::VirtualFree(reserved, 0, MEM_RELEASE);
    return true;
}
} // namespace platform
