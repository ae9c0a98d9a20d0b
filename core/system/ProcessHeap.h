#pragma once

// The allocator setting both programs run with. glibc gives the top of its heap back
// to the system whenever more than the trim threshold lies free there, and serves
// blocks above the mmap threshold by mapping them afresh. Its own adaptive thresholds
// settle only after a large block has been freed, and a draw that allocates and frees
// a few hundred kilobytes (cairo's stroke and span buffers) can then still shrink and
// regrow the heap on every call, paging the same memory in again each time. Fixing
// the thresholds at the upper bound the adaptive ones would reach keeps that memory.

#include <cstddef>

namespace Orvel::Core
{

// Blocks up to this size come from the heap; larger ones are mapped.
constexpr std::size_t kHeapMapThreshold = std::size_t(32) << 20;
// Free memory at the heap's top up to this size stays with the process.
constexpr std::size_t kHeapTrimThreshold = std::size_t(64) << 20;

// Applies both thresholds to the process; call once, early in main. False when the
// allocator refused them (another allocator, e.g. a sanitizer's, leaves them alone).
bool ConfigureProcessHeap();

} // namespace Orvel::Core
