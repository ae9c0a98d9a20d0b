// Pixel memory that starts zeroed: private (heap or mapped) and shared blocks.

#include "platform/wingdi/ZeroedPixels.h"

#include <gtest/gtest.h>

#include <sys/shm.h>

#include <algorithm>
#include <utility>

using Orvel::WinGdi::CZeroedBytes;

TEST(ZeroedBytes, EveryKindStartsZeroedIsWritableAndMovesWithItsSegment)
{
    struct SCase
    {
        std::size_t bytes;
        bool shared;
    };
    // A heap block, a mapped one, a shared one of each size.
    for (SCase c : {SCase{100, false}, SCase{1 << 20, false}, SCase{100, true}, SCase{1 << 20, true}})
    {
        SCOPED_TRACE(testing::Message() << c.bytes << (c.shared ? " shared" : " private"));
        CZeroedBytes block;
        ASSERT_TRUE(block.Reset(c.bytes, c.shared));
        ASSERT_EQ(block.Size(), c.bytes);
        EXPECT_TRUE(std::all_of(block.Data(), block.Data() + c.bytes, [](std::uint8_t b) { return b == 0; }));
        block.Data()[c.bytes - 1] = 7;
        const int id = block.SharedId();
        if (!c.shared)
            EXPECT_EQ(id, -1);
        else
        {
            // The system may refuse segments (a container without them): the block is
            // then private memory, as good for everything but presenting in place.
            if (id < 0)
                GTEST_SKIP() << "no System V shared memory here";
            // Another process attaching by id sees the same bytes: attach again here.
            auto* other = static_cast<std::uint8_t*>(shmat(id, nullptr, SHM_RDONLY));
            ASSERT_NE(other, reinterpret_cast<std::uint8_t*>(-1)) << "a marked segment still attaches";
            EXPECT_EQ(other[c.bytes - 1], 7);
            shmdt(other);
        }
        CZeroedBytes moved(std::move(block));
        EXPECT_EQ(block.SharedId(), -1);
        EXPECT_TRUE(block.Empty());
        EXPECT_EQ(moved.SharedId(), id);
        EXPECT_EQ(moved.Data()[c.bytes - 1], 7);
        // A new size drops the old block, whatever it was.
        ASSERT_TRUE(moved.Reset(64, false));
        EXPECT_EQ(moved.SharedId(), -1);
        EXPECT_EQ(moved.Data()[63], 0);
    }
}
