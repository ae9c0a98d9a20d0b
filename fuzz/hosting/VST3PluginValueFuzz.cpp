// A hosted VST 3 plug-in value read from a preset's XML (any bytes), written
// back and read again (fuzz/common/PluginValueRecord.h).

#include "hosting/vst3/VST3PluginPropertyValue.h"

#include "fuzz/common/PluginValueRecord.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder that does not exist: stored paths stay as they are.
    setenv("VST3_PATH", "/nonexistent/orvel-fuzz-vst3", 1);
    Orvel::Fuzzing::ReadPluginValueRecord<Orvel::Audio::VST3Host::CVST3PluginPropertyValue>(data, size);
    return 0;
}
