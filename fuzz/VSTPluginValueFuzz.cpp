// A hosted VST 2 plug-in value read from a preset's XML (any bytes) the way
// the scanner reads records: with "loadExternalResources" = "false", so that
// no module is ever loaded or searched for. Writing it back and reading that
// again must give the same identity, name and text.

#include "core/NamedAttributes.h"
#include "hosting/vst2/VSTPluginPropertyValue.h"
#include "serialization/XmlDataObject.h"

#include "fuzz/SavedValueText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using Orvel::Audio::VSTHost::CVSTPluginPropertyValue;
    // One folder that does not exist: stored paths stay as they are.
    setenv("VST_PATH", "/nonexistent/orvel-fuzz-vst", 1);
    Orvel::Core::CNamedAttributes context;
    context.SetValue("loadExternalResources", "false");
    const std::string text(reinterpret_cast<const char*>(data), size);
    Orvel::Serialization::CXmlDataObject document("Value");
    if (!document.LoadFromText(text.c_str(), static_cast<std::ptrdiff_t>(text.size())))
        return 0;
    document.SetContext(&context);
    CVSTPluginPropertyValue value;
    value.DeSerialize(document);
    if (value.GetPlugin() != nullptr)
        __builtin_trap(); // nothing may load
    const std::string first = Orvel::Fuzzing::SavedValueText(value);

    Orvel::Serialization::CXmlDataObject again("Value");
    if (!again.LoadFromText(first.c_str()))
        __builtin_trap(); // what it wrote must read
    again.SetContext(&context);
    CVSTPluginPropertyValue reread;
    reread.DeSerialize(again);
    if (reread.GetVSTPluginID() != value.GetVSTPluginID() ||
        reread.GetPluginName() != value.GetPluginName() || reread.GetStoredPath() != value.GetStoredPath() ||
        Orvel::Fuzzing::SavedValueText(reread) != first)
        __builtin_trap();
    return 0;
}
