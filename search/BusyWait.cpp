/*
 * Hands the pause to the close signal's timed wait and drops its result.
 */
#include "search/BusyWait.h"

void BusyWait(int ms, const CCloseSignal& closing)
{
    closing.WaitFor(ms);
}
