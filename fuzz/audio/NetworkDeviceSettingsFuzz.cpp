// The network audio device's settings come from the engine's settings file,
// which any program or version may have left in any state: whatever record it
// holds (missing keys, wrong kinds, huge or negative numbers, odd names) must
// read into the device without faults and write back out.
#include <cstddef>
#include <cstdint>

#include "audioio/network/NetworkAudioDevice.h"
#include "serialization/XmlDataObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel;
    Serialization::CXmlDataObject document("Config");
    if (!document.LoadFromText(reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size)))
        return 0;
    Audio::IO::CNetworkAudioDevice device;
    device.DeSerialize(document);
    // What was read stays within what the device reports.
    if (device.GetOutputChannelsCount() != 0 && device.GetOutputChannelsCount() != 32)
        __builtin_trap();

    Serialization::CXmlDataObject out("Config");
    device.Serialize(out);
    char* text = nullptr;
    out.SaveToText(text);
    delete[] text;
    return 0;
}
