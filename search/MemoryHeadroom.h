#pragma once

#include <cstddef>

// A list that replies make grow stops growing while the process is close to its last memory:
// the window's toolkit cannot live through an allocation of its own that fails, so the search
// stops with its out-of-memory words while the window still has room to show them and to be
// used. A probe reserves the headroom's address space and gives it back at once; it runs once
// every HEADROOM_PROBE_EVERY growths, so that a burst pays next to nothing for it (a probe costs
// some microseconds; the growths between two probes take well under the headroom).
constexpr std::size_t MEMORY_HEADROOM_BYTES = std::size_t{16} << 20;
constexpr unsigned HEADROOM_PROBE_EVERY = 1024;

class CMemoryHeadroom
{
public:
    explicit CMemoryHeadroom(std::size_t bytes = MEMORY_HEADROOM_BYTES) : m_nBytes(bytes) {}

    // Before a growth: throws std::bad_alloc when the last probe, this one included, found
    // less than the headroom left.
    void BeforeGrowth();

private:
    std::size_t m_nBytes;
    unsigned m_nSinceProbe = 0;
};
