// The counting replacement of the global operators new and delete, shared
// with the datamodel tests; one replacement per program.
#include "../datamodel/AllocationCounter.cpp"
