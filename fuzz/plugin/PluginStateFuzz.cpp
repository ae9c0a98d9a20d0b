// Preset files, user defaults and host projects carry a plug-in's state that
// users exchange: any XML text must read into a plug-in made from a core in
// every context (complete or partial) without faults, leave the model usable,
// and write back out.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/objects/NamedAttributes.h"
#include "dsp/filters/Gain.h"
#include "fuzz/common/FixedPluginPaths.h"
#include "plugin/builtin/AudioPluginFromCore.h"
#include "plugin/state/PluginState.h"
#include "serialization/XmlDataObject.h"

namespace
{

using namespace Orvel;
using namespace Orvel::Audio::Plugin;

using Fuzzing::CFixedPluginPaths;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the context and whether the stream is partial.
    const char* contexts[] = {nullptr, "Preset", "Init", "Undo"};
    Core::CNamedAttributes attributes;
    if (const char* context = contexts[data[0] & 3])
        attributes.SetValue("ApplicativeContext", context);
    const bool partial = (data[0] & 4) != 0;

    Serialization::CXmlDataObject document("Preset");
    if (!document.LoadFromText(reinterpret_cast<const char*>(data + 1),
                               static_cast<std::ptrdiff_t>(size - 1)))
        return 0;

    static TAudioPluginConfig<CFixedPluginPaths> settings;
    PluginFromCoreSettings record;
    record.core = new Audio::DSP::Filters::CGain();
    auto model = std::make_unique<CAudioPluginInternalsBase>(record, settings, "App");
    CPluginState::Install(*model);
    CAudioPluginFromCore plugin(std::move(model));

    Serialization::CXmlBaseDataObject in(document.GetElement(), Serialization::kValuesAsAttributes,
                                         &attributes, partial);
    plugin.DeSerialize(in);

    Serialization::CXmlDataObject out("Preset");
    out.SetContext(&attributes);
    plugin.Serialize(out);
    char* text = nullptr;
    out.SaveToText(text);
    delete[] text;
    return 0;
}
