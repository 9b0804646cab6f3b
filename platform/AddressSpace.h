#pragma once

#include <cstddef>

namespace platform
{
// Whether `bytes` more of address space could be had now: they are reserved, never touched,
// and given back at once. What a limit on the process's address space (ulimit -v) or its
// exhaustion leaves, not what memory the system has free.
bool CanReserveAddressSpace(std::size_t bytes);
} // namespace platform
