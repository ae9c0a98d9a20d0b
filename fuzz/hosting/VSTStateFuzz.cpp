// A hosted VST 2 effect's state record read from stored bytes (the flat form
// of the memory data object): reading may only fail by its result, a record of
// another effect changes nothing, and no parameter or program at or above the
// effect's counts is ever set.

#include "hosting/vst2/VSTPluginAdapter.h"
#include "serialization/MemDataObject.h"
#include "tests/hosting/vst2/FakeVstEffect.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{

// One effect and adapter of each kind for the whole run: building an adapter
// prepares its event lists, which costs far more than one state read. Each
// input starts from a reset effect and an adapter that is not bypassed.
struct SVSTStateFuzzHost
{
    explicit SVSTStateFuzzHost(bool chunks)
        : effect(3, 4, chunks), adapter(&effect.effect, nullptr, "Fake")
    {
    }
    Orvel::Tests::CFakeVstEffect effect;
    Orvel::Audio::VSTHost::CVSTPluginAdapter adapter;
};

SVSTStateFuzzHost& VSTStateFuzzHost(bool chunks)
{
    static SVSTStateFuzzHost plain(false);
    static SVSTStateFuzzHost chunked(true);
    return chunks ? chunked : plain;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Tests;
    Orvel::Serialization::CMemDataObject stored;
    std::size_t used = size;
    stored.ReadFlat(data, used);
    for (bool chunks : {false, true})
    {
        SVSTStateFuzzHost& host = VSTStateFuzzHost(chunks);
        CFakeVstEffect& effect = host.effect;
        Orvel::Audio::VSTHost::CVSTPluginAdapter& adapter = host.adapter;
        adapter.GetAudioProcessor()->SetBypass(false);
        effect.Reset();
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
