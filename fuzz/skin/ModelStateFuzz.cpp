// The saved model state of a skin travels in presets and undo steps that users
// exchange: any XML text must read into a state without faults or unbounded
// work (forged list counts included), write back out, and apply to a model.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/objects/NamedAttributes.h"
#include "datamodel/capture/objects/CaptureObjects.h"
#include "serialization/XmlDataObject.h"
#include "skin/model/SkinModel.h"

namespace
{

using namespace Orvel;

struct CTarget
{
    CTarget()
    {
        gain.GetWritableInfo().CopyFrom(DataModel::Objects::CParamInfo(2, 0.0, 10.0, 5.0, "Gain"));
        model.AddObject("gain", &gain, nullptr, 0);
        model.AddObject("mode", &mode, nullptr, 0);
        model.AddPersistentObject("gain", nullptr);
        model.AddPersistentObject("mode", nullptr);
        preset.SetValue("ApplicativeContext", "Preset");
    }
    ~CTarget() { model.Clear(); }

    DataModel::Objects::CCaptureParam gain;
    DataModel::Objects::CCaptureString mode;
    AppEngine::CSkinModel model{nullptr, nullptr, nullptr, nullptr};
    Core::CNamedAttributes preset;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CTarget target;
    Serialization::CXmlDataObject xml("Preset");
    if (!xml.LoadFromText(reinterpret_cast<const char*>(data), static_cast<std::ptrdiff_t>(size)))
        return 0;
    xml.SetContext(&target.preset);
    AppEngine::CModelState state;
    xml.ReadObject("state", state);
    Serialization::CXmlDataObject out("Preset");
    out.WriteObject("state", state);
    target.model.ApplyState(state);
    return 0;
}
