/*
 * Probes for free address space on the first of every HEADROOM_PROBE_EVERY growths, and again
 * right after a failed probe.
 */
#include "search/MemoryHeadroom.h"

#include "platform/AddressSpace.h"

#include <new>

void CMemoryHeadroom::BeforeGrowth()
{
    const bool probe = m_nSinceProbe == 0;
    m_nSinceProbe = (m_nSinceProbe + 1) % HEADROOM_PROBE_EVERY;
    if (probe && !platform::CanReserveAddressSpace(m_nBytes))
    {
        m_nSinceProbe = 0; // the next growth asks again
        throw std::bad_alloc();
    }
}
