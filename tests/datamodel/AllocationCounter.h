#pragma once

// Counts the heap allocations that the calling thread makes while a counter is
// alive. The datamodel_tests program replaces the global operators new and
// delete (AllocationCounter.cpp) so that they can count; otherwise they behave
// as the standard ones. Counters do not nest.

namespace Orvel::Tests
{

class CAllocationCounter
{
public:
    // Starts counting from zero.
    CAllocationCounter();
    ~CAllocationCounter();
    CAllocationCounter(const CAllocationCounter&) = delete;
    CAllocationCounter& operator=(const CAllocationCounter&) = delete;

    long GetCount() const;
};

} // namespace Orvel::Tests
