// The test program's own operator new and delete, so that a test can make one chosen
// allocation fail and see what the code under test leaves behind.

#include "MergeTesting.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long t_nUntilFailure = 0;
thread_local bool t_bFailed = false;
} // namespace

void FailAllocation(long count)
{
    t_nUntilFailure = count;
    t_bFailed = false;
}

bool AllocationFailed()
{
    return t_bFailed;
}

void* operator new(std::size_t size)
{
    if (t_nUntilFailure > 0 && --t_nUntilFailure == 0)
    {
        t_bFailed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size > 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
