// The receiver's kept channel names ("rcvChannels") come from a saved state
// that any program or version may have left in any shape: whatever it holds
// (a forged count, missing items, wrong kinds) reads into the receive filter
// without faults, keeps no more names than the filter has channels, and
// writes back out.
#include <cstddef>
#include <cstdint>

#include "products/tidewell/NetworkServerFilter.h"
#include "serialization/XmlDataObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Orvel;
    Serialization::CXmlDataObject document("State");
    if (!document.LoadFromText(reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size)))
        return 0;
    Audio::DSP::Filters::CNetworkServerFilter filter(32, "Fuzz", true);
    auto* state = filter.GetPersistentState();
    state->DeSerialize(document);
    if (state->items.size() > 32)
        __builtin_trap();
    filter.OnPersistentStateLoaded();
    filter.UpdateOutputObjects();
    filter.SyncPersistentState();

    Serialization::CXmlDataObject out("State");
    state->Serialize(out);
    char* text = nullptr;
    out.SaveToText(text);
    delete[] text;
    return 0;
}
