#include "datamodel/processing/ProcessingWake.h"

#include <atomic>

namespace Orvel::Audio::DSP
{

namespace
{
std::atomic<std::uint64_t> g_wakes{0};
} // namespace

void NoteProcessingWake()
{
    g_wakes.fetch_add(1);
}

std::uint64_t GetProcessingWakeCount()
{
    return g_wakes.load();
}

} // namespace Orvel::Audio::DSP
