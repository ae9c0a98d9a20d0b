#include "core/system/ProcessHeap.h"

#include <malloc.h>

namespace Orvel::Core
{

bool ConfigureProcessHeap()
{
    // The map threshold first: setting either one also turns glibc's adaptation off.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, int(kHeapMapThreshold)) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, int(kHeapTrimThreshold)) == 1;
    return mapped && trimmed;
}

} // namespace Orvel::Core
