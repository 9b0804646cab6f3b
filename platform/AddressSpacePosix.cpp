#include "platform/AddressSpace.h"

#include <sys/mman.h>

namespace platform
{
bool CanReserveAddressSpace(std::size_t bytes)
{
    void* const reserved =
        ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED)
        return false;
    ::munmap(reserved, bytes);
    return true;
}
} // namespace platform
