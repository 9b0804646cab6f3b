#pragma once

#include "discovery/DiscoveryProtocol.h"

#include <cstddef>
#include <memory>

// One datagram as the channel read it: `length` is -1 for a failed read.
struct ReceivedDatagram
{
    int length;
    DiscoveryPacket bytes;
};

// The channel's own first-in first-out store of datagrams already taken from the system, so a
// burst that arrives while the caller is busy elsewhere does not overflow the system's buffer.
// Its room is fixed, so a flood cannot grow it without bound; its memory is taken at the
// first use and only the slots a burst really fills are ever touched.
class CDatagramQueue
{
public:
    static constexpr std::size_t CAPACITY = 16384; // 8 MiB of 512-byte rooms

    bool IsEmpty() const { return m_nCount == 0; }
    bool IsFull() const { return m_nCount == CAPACITY; }
    std::size_t Count() const { return m_nCount; }

    // The free slot after the last datagram, to be read into; Commit() keeps what it holds.
    // Only valid while the queue is not full.
    ReceivedDatagram& Tail();
    void Commit();

    // The oldest datagram; Pop() frees it. Only valid while the queue is not empty.
    const ReceivedDatagram& Front() const { return m_Slots[m_nHead]; }
    void Pop();

    void Clear();

private:
    std::unique_ptr<ReceivedDatagram[]> m_Slots;
    std::size_t m_nHead = 0;
    std::size_t m_nCount = 0;
};
