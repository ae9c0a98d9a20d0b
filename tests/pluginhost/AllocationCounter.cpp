// The pluginhost test program counts allocations with the data model's counter.

#include "../datamodel/AllocationCounter.cpp"
