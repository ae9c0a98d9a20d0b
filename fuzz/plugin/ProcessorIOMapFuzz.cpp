// A hosted plug-in's audio I/O map read from a stored state (any bytes, in
// the flat form of the memory data object) and then used to process a block:
// reading must never fail other than by its result, and processing with
// whatever map was read must stay inside the block's channels.

#include "pluginhost/ProcessorIOMap.h"
#include "serialization/MemDataObject.h"
#include "tests/pluginhost/TestProcessor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Tests;
    Orvel::Serialization::CMemDataObject stored;
    std::size_t used = size;
    stored.ReadFlat(data, used);
    CProcessorIOMap map;
    map.DeSerialize(stored);

    // Copies and comparisons see the same map.
    const CProcessorIOMap copy(map);
    if (copy != map)
        __builtin_trap();

    CTestProcessor processor(2, 3);
    CDynamicAudioStreams inputs = MakeStreams(2, 8, [](int c, int k) { return static_cast<float>(c + k); });
    CDynamicAudioStreams outputs = MakeStreams(3, 8, [](int, int) { return 0.0f; });
    CDynamicAudioStreams scratch = MakeStreams(3, 8, [](int, int) { return 0.0f; });
    Orvel::Audio::Plugin::CAudioProcessData block;
    block.inputs = &inputs;
    block.outputs = &outputs;
    block.sampleCount = 8;
    map.Process(processor, block, &scratch, -1, -1);
    // In place, as a chain runs its slots.
    block.outputs = &inputs;
    map.Process(processor, block, &scratch, 1, 2);
    return 0;
}
