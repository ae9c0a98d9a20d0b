/*
 * Keeps a wake counter and one hook pointer in process-wide atomics.
 */
#include "datamodel/processing/ProcessingWake.h"

#include <atomic>

namespace Orvel::Audio::DSP
{

namespace
{
std::atomic<std::uint64_t> g_wakes{0};
std::atomic<void (*)()> g_outputsPublishedHook{nullptr};
} // namespace

void NoteProcessingWake()
{
    g_wakes.fetch_add(1);
}

std::uint64_t GetProcessingWakeCount()
{
    return g_wakes.load();
}

void NoteOutputsPublished()
{
    // A single load serves both test and call, so clearing the hook in between cannot cause a null
    // call.
    if (void (*hook)() = g_outputsPublishedHook.load())
        hook();
}

void SetOutputsPublishedHook(void (*hook)())
{
    g_outputsPublishedHook.store(hook);
}

} // namespace Orvel::Audio::DSP
