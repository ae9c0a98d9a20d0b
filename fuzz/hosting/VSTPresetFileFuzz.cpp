// A VST 2 program or bank file (any bytes) loaded into an effect: loading may
// only fail by its result; it must never read past the data, and never set a
// parameter or program at or above the effect's counts.

#include "hosting/vst2/VSTPresetFile.h"
#include "tests/hosting/vst2/FakeVstEffect.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel::Tests;
    // The data in a buffer of exactly its size, so the sanitizer sees any read past it.
    std::vector<unsigned char> copy(data, data + size);
    for (bool chunks : {false, true})
    {
        CFakeVstEffect effect(3, 4, chunks);
        Orvel::Audio::VSTHost::CVSTPresetFile file(&effect.effect);
        file.LoadData(copy.data(), copy.size());
        if (effect.highestParameterSet >= 4 || effect.highestProgramSet >= 3)
            __builtin_trap();
        // Whatever was applied saves again.
        const std::vector<unsigned char> bank = file.BuildBankFile();
        if (bank.size() < 156)
            __builtin_trap();
    }
    return 0;
}
