#pragma once

#include "search/DeviceList.h"

#include <ostream>

// Failure messages name a merge's outcome.
// A switch without a default: the compiler names a kind added later and left out here.
inline void PrintTo(ListChange change, std::ostream* out)
{
    switch (change)
    {
    case ListChange::Known:
        *out << "Known";
        return;
    case ListChange::Changed:
        *out << "Changed";
        return;
    case ListChange::Appended:
        *out << "Appended";
        return;
    case ListChange::Marked:
        *out << "Marked";
        return;
    case ListChange::Rebuilt:
        *out << "Rebuilt";
        return;
    case ListChange::Full:
        *out << "Full";
        return;
    }
    *out << "ListChange " << static_cast<int>(change);
}

// Makes the `count`-th allocation from now on, on the calling thread, throw std::bad_alloc;
// 0 makes none fail. Every allocation of the test program goes through it.
void FailAllocation(long count);
// Whether the allocation set to fail has failed.
bool AllocationFailed();
