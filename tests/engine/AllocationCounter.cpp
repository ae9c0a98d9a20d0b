// The engine tests count heap allocations of the block path with the counter
// the data-model tests define.
#include "../datamodel/AllocationCounter.cpp"
