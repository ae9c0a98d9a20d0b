// A built-in plug-in property value read from a preset's XML (any bytes): with
// no plug-in registered under its identifier it keeps what it read, and writing
// it back and reading that again must give the same identifier, name and state.

#include "pluginhost/BuiltInPluginPropertyValue.h"
#include "serialization/XmlDataObject.h"

#include "fuzz/common/SavedValueText.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Orvel::Audio::PluginHost::CBuiltInPluginPropertyValue;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orvel::Serialization::CXmlDataObject document("Value");
    if (!document.LoadFromText(text.c_str(), static_cast<std::ptrdiff_t>(text.size())))
        return 0;
    CBuiltInPluginPropertyValue value;
    value.DeSerialize(document);
    const std::string first = Orvel::Fuzzing::SavedValueText(value);

    Orvel::Serialization::CXmlDataObject again("Value");
    if (!again.LoadFromText(first.c_str()))
        __builtin_trap(); // what it wrote must read
    CBuiltInPluginPropertyValue reread;
    reread.DeSerialize(again);
    if (reread.GetPluginID() != value.GetPluginID() || reread.GetPluginName() != value.GetPluginName() ||
        Orvel::Fuzzing::SavedValueText(reread) != first)
        __builtin_trap();
    return 0;
}
