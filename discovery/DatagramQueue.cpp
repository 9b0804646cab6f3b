#include "discovery/DatagramQueue.h"

ReceivedDatagram& CDatagramQueue::Tail()
{
    if (!m_Slots)
        m_Slots = std::make_unique_for_overwrite<ReceivedDatagram[]>(CAPACITY);
    return m_Slots[(m_nHead + m_nCount) % CAPACITY];
}

void CDatagramQueue::Commit()
{
    ++m_nCount;
}

void CDatagramQueue::Pop()
{
    m_nHead = (m_nHead + 1) % CAPACITY;
    // Starting again at the first slot whenever the queue empties keeps the touched memory to
    // the largest backlog seen, not the whole room.
    if (--m_nCount == 0)
        m_nHead = 0;
}

void CDatagramQueue::Clear()
{
    m_nHead = 0;
    m_nCount = 0;
}
