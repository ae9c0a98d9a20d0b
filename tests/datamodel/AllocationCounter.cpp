/*
 * Replaces the global allocation operators, so that the new forms below go through CountedAllocate
 * and the matching delete forms end in std::free. The flag and the count are thread_local: a
 * counter sees just the allocations of the thread that created it, and GetCount has to be called
 * on that same thread.
 */
#include "tests/datamodel/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool g_counting = false;
thread_local long g_allocations = 0;

void* CountedAllocate(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    // malloc(0) may return null, which would look like exhausted memory, so a zero-byte request
    // asks for one byte.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

namespace Orvel::Tests
{

CAllocationCounter::CAllocationCounter()
{
    g_allocations = 0;
    g_counting = true;
}

CAllocationCounter::~CAllocationCounter()
{
    // Clears the flag alone; the count stays until the next counter zeroes it.
    g_counting = false;
}

long CAllocationCounter::GetCount() const
{
    return g_allocations;
}

} // namespace Orvel::Tests

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return CountedAllocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
