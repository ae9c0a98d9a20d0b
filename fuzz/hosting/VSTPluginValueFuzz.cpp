// A hosted VST 2 plug-in value read from a preset's XML (any bytes), written
// back and read again (fuzz/common/PluginValueRecord.h).

#include "hosting/vst2/VSTPluginPropertyValue.h"

#include "fuzz/common/PluginValueRecord.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One folder that does not exist: stored paths stay as they are.
    setenv("VST_PATH", "/nonexistent/orvel-fuzz-vst", 1);
    Orvel::Fuzzing::ReadPluginValueRecord<Orvel::Audio::VSTHost::CVSTPluginPropertyValue>(data, size);
    return 0;
}
