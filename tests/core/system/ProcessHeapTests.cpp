#include "core/system/ProcessHeap.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace
{

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kProcessHeapSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kProcessHeapSanitized = true;
#else
constexpr bool kProcessHeapSanitized = false;
#endif
#else
constexpr bool kProcessHeapSanitized = false;
#endif

// A block of several megabytes, touched throughout, comes from the heap and stays with
// the process after it is freed: the next one of the same size finds it paged in.
TEST(ProcessHeapTest, LargeFreedBlockStaysInTheHeap)
{
    const bool configured = Orvel::Core::ConfigureProcessHeap();
    // A sanitizer's allocator serves the heap and ignores glibc's settings, whatever mallopt
    // answers (ThreadSanitizer's accepts them; AddressSanitizer's refuses); plain glibc must
    // accept them.
    if (kProcessHeapSanitized)
        GTEST_SKIP() << "the allocator is not glibc's";
    ASSERT_TRUE(configured);
    constexpr std::size_t kBlock = std::size_t(8) << 20;
    static_assert(kBlock < Orvel::Core::kHeapMapThreshold);
    static_assert(Orvel::Core::kHeapMapThreshold < Orvel::Core::kHeapTrimThreshold);
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(kBlock);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblkhd, before.hblkhd) << "the block was mapped, not taken from the heap";
    EXPECT_GE(held.arena, before.arena + kBlock);
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_GE(after.arena, before.arena + kBlock) << "the heap gave the block back";
    EXPECT_GE(after.fordblks, before.fordblks + kBlock);
}

} // namespace
