// A hosted VST 2 effect's state record read from stored bytes (the flat form
// of the memory data object): reading may only fail by its result, a record of
// another effect changes nothing, and no parameter or program at or above the
// effect's counts is ever set.

#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/FakeVstEffect.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvelTests;
    Orvel::Serialization::CMemDataObject stored;
    std::size_t used = size;
    stored.ReadFlat(data, used);
    for (bool chunks : {false, true})
    {
        CFakeVstEffect effect(3, 4, chunks);
        Orvel::Audio::VSTHost::CVSTPluginAdapter adapter(&effect.effect, nullptr, "Fake");
        int uniqueID = 0;
        const bool foreign = stored.ReadInt("uniqueID", uniqueID) && uniqueID != effect.effect.uniqueID;
        const bool accepted = adapter.DeSerialize(stored);
        if (foreign && (accepted || effect.HostSets() != 0 || adapter.GetAudioProcessor()->IsBypassed()))
            __builtin_trap();
        if (effect.highestParameterSet >= 4 || effect.highestProgramSet >= 3)
            __builtin_trap();
        Orvel::Serialization::CMemDataObject again;
        adapter.Serialize(again);
    }
    return 0;
}
