#pragma once

#include "search/DeviceList.h"

#include <ostream>

// Failure messages name a merge's outcome.
inline void PrintTo(ListChange change, std::ostream* out)
{
    constexpr const char* NAMES[] = {"Known", "Appended", "Marked", "Rebuilt", "Full"};
    *out << NAMES[static_cast<int>(change)];
}

// Makes the `count`-th allocation from now on, on the calling thread, throw std::bad_alloc;
// 0 makes none fail. Every allocation of the test program goes through it.
void FailAllocation(long count);
// Whether the allocation set to fail has failed.
bool AllocationFailed();
