/*
 * Exercises a fixed-size first-in, first-out queue whose slots are filled in place: Tail gives the
 * slot to write and Commit adds it, Front gives the oldest and Pop frees it.
 */
#include "discovery/DatagramQueue.h"

#include <gtest/gtest.h>

namespace
{
void Push(CDatagramQueue& queue, int tag)
{
    // The tag goes into the length and the first byte, which keeps its low 8 bits: -7 becomes 249.
    ReceivedDatagram& slot = queue.Tail();
    slot.length = tag;
    slot.bytes[0] = static_cast<std::uint8_t>(tag);
    queue.Commit();
}

int PopTag(CDatagramQueue& queue)
{
    const int tag = queue.Front().length;
    EXPECT_EQ(queue.Front().bytes[0], static_cast<std::uint8_t>(tag));
    queue.Pop();
    return tag;
}
} // namespace

TEST(DatagramQueue, KeepsArrivalOrderAcrossTheEndOfItsRoom)
{
    CDatagramQueue queue;
    int pushed = 0;
    int popped = 0;
    // Never empty, so the slots wrap around the end of the room several times.
    Push(queue, pushed++);
    // Each round adds two and takes one; above half the room it drains to one, never to none.
    for (std::size_t round = 0; round < 3 * CDatagramQueue::CAPACITY; ++round)
    {
        Push(queue, pushed++);
        Push(queue, pushed++);
        ASSERT_EQ(PopTag(queue), popped++);
        if (queue.Count() > CDatagramQueue::CAPACITY / 2)
        {
            while (queue.Count() > 1)
                ASSERT_EQ(PopTag(queue), popped++);
        }
    }
    while (!queue.IsEmpty())
        ASSERT_EQ(PopTag(queue), popped++);
    EXPECT_EQ(popped, pushed);
}

TEST(DatagramQueue, IsFullAtItsRoomAndFreesOneSlotPerPop)
{
    CDatagramQueue queue;
    for (std::size_t i = 0; i < CDatagramQueue::CAPACITY; ++i)
    {
        ASSERT_FALSE(queue.IsFull());
        Push(queue, static_cast<int>(i));
    }
    EXPECT_TRUE(queue.IsFull());
    EXPECT_EQ(PopTag(queue), 0);
    EXPECT_FALSE(queue.IsFull());
    // Reuses the slot just freed, yet must come out last, after 1 to CAPACITY - 1.
    Push(queue, -7);
    EXPECT_TRUE(queue.IsFull());
    for (std::size_t i = 1; i < CDatagramQueue::CAPACITY; ++i)
        ASSERT_EQ(PopTag(queue), static_cast<int>(i));
    EXPECT_EQ(PopTag(queue), -7);
    EXPECT_TRUE(queue.IsEmpty());

    Push(queue, 1);
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
}
