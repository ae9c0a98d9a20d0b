/*
 * Hosts one plug-in per amplifier model and drives them with a single set of controls.
 * Construction registers the plug-in factory, declares the controls, loads a preset into each slot
 * and selects slot 0; cloning repeats the last two steps on fresh plug-ins. An input update
 * selects the model's slot first, then lets the base forward the controls, with MapParamValue
 * rescaling "Tone" on the way. Two stateless adapters limit a stage's channel counts to what it
 * takes.
 */
#include "products/gritbox/GritboxCore.h"

#include "core/objects/NamedAttributes.h"
#include "core/base/NumericCast.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/description/ParamValueToText.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "plugin/interfaces/AudioPlugin.h"
#include "products/gritbox/FraymaxPlugin.h"
#include "serialization/XmlDataObject.h"

#include <algorithm>
#include <string>

namespace Orvel::PluginsFilters
{

using Audio::DSP::CProcessingSettings;
using Audio::DSP::IProcessInfo;
using DataModel::Objects::CEnumToText;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;

namespace
{

constexpr int kInteger = 1;
constexpr int kContinuous = 2;
// Numeric kind of the amplifier products.
constexpr int kCoreKindAmpSim = 13;

// Indexed by the "Model" value, which is also the slot and preset number, so reordering the names
// alone would mislabel the models. A name must not contain ';', the separator in GetModelNames.
const char* const kModelNames[CGritboxCore::kModelCount] = {
    "Classic Clean LGCY", "Classic Drive LGCY", "Modern Drive LGCY", "Classic Clean",
    "Classic Drive",      "Modern Drive",       "Classic Bass"};

// Main 2 -> 2, alternatives 1 -> 1 and 2 -> 2.
const IProcessInfo& StageProcessInfo()
{
    static const Audio::DSP::CProcessInfo info = Audio::DSP::MakeSymmetricProcessInfo(2);
    return info;
}

const Audio::DSP::IConstFilterProductInfo& StageProductInfo()
{
    static const Audio::DSP::CFilterProductInfo info(Audio::DSP::kBuiltInFilterVendor, "Gritbox", "1.0",
                                                     Audio::DSP::kBuiltInFilterCopyright, nullptr,
                                                     kCoreKindAmpSim);
    return info;
}

// The hosted plug-in's identifier, its factory registered first.
const char* FraymaxId()
{
    // Runs as an argument of the base constructor, so the factory is registered before the base
    // receives the identifier.
    RegisterFraymaxPlugin();
    return kFraymaxPluginId;
}

CParamInfo Continuous(double min, double max, double defaultValue, const char* name, const char* unit,
                      const char* format)
{
    return CParamInfo(kContinuous, min, max, defaultValue, name, unit, "",
                      new CParamValueToText(format, false, "{value}"));
}

// The Tone control's span on the high cut's travel: 60 % to 90 %.
constexpr double kToneScale = 0.3;
constexpr double kToneOffset = 60.0;

CProcessingSettings& AdaptToCount(CProcessingSettings& result, const IProcessInfo& processInfo,
                                  const CProcessingSettings& requested, int count)
{
    // Everything is copied first, then the two counts are replaced; the other order would lose
    // them. With a 2 -> 2 stage, a count of 1 gives 1 and 1, and a count of 6 gives 2 and 2.
    result = requested;
    result.inputChannels = std::min(count, processInfo.GetInputs().GetCount());
    result.outputChannels = std::min(count, processInfo.GetOutputs().GetCount());
    return result;
}

} // namespace

// Stage ---------------------------------------------------------------------------------------

CGritboxCore::CGritboxCore() : CMultiBuiltInPluginDSPFilter(StageProcessInfo(), FraymaxId(), kModelCount)
{
    AddOwnParams();
    SetUpModels();
}

// IFilter is a virtual base, so this most derived class initialises it, by default rather than
// from the other stage.
CGritboxCore::CGritboxCore(const CGritboxCore& other) : IFilter(), CMultiBuiltInPluginDSPFilter(other)
{
    // The base copy carries the parameter descriptions and the forwarding
    // table over, with fresh plug-ins; they still need their presets.
    SetUpModels();
}

CGritboxCore::~CGritboxCore() = default;

Audio::DSP::IFilter* CGritboxCore::Clone() const
{
    return new CGritboxCore(*this);
}

// The calls have to follow EParam, because ForwardInputParams and MapParamValue find "Model" and
// "Tone" by index.
void CGritboxCore::AddOwnParams()
{
    ReserveOwnParams(kParamCount);
    // No target (-1): the value picks a slot in ForwardInputParams instead of driving a plug-in
    // parameter.
    AddForwardedParam(CParamInfo(kInteger, 0.0, kModelCount - 1, 0.0, "Model", "", "",
                                 new CEnumToText(GetModelNames(), 0, false)),
                      -1, false);
    AddForwardedParam(Continuous(0.0, 11.0, 0.0, "Drive", "", "%.1f"), kPluginDrive, false);
    // Targets count the plug-in's "Bypass" as 0, so they lie one above CFraymax's own indices: its
    // kBass 106 is 107 here.
    AddForwardedParam(Continuous(-20.0, 20.0, 0.0, "Bass", "dB", "%+.1f"), kPluginBass, false);
    AddForwardedParam(Continuous(-20.0, 20.0, 0.0, "Mid", "dB", "%+.1f"), kPluginMid, false);
    AddForwardedParam(Continuous(-20.0, 20.0, 0.0, "Treble", "dB", "%+.1f"), kPluginTreble, false);
    AddForwardedParam(Continuous(0.0, 100.0, 50.0, "Tone", "%", "%.0f"), kPluginPostHCFrequency, true);
    AddForwardedParam(Continuous(-20.0, 20.0, 0.0, "Volume", "dB", "%+.1f"), kPluginOutGain, false);
}

void CGritboxCore::SetUpModels()
{
    SetProductInfo(StageProductInfo());
    for (int model = 0; model < kModelCount; ++model)
        LoadModelPreset(model);
    SelectSlot(0);
}

bool CGritboxCore::LoadModelPreset(int model)
{
    Audio::Plugin::IAudioPlugin* plugin = GetSlotPlugin(model);
    const char* text = GetGritboxModelPreset(model);
    if (plugin == nullptr || text == nullptr)
        return false;
    // Read exactly as the presets manager reads a preset file: the sound only.
    Core::CNamedAttributes context;
    context.SetValue("ApplicativeContext", "Preset");
    Serialization::CXmlDataObject data("Root");
    // Attached before the text is parsed; the context is declared before the data object, so it
    // also outlives it.
    data.SetContext(&context);
    if (!data.LoadFromText(text))
        return false;
    return plugin->DeSerialize(data);
}

const char* CGritboxCore::GetModelName(int model)
{
    return model >= 0 && model < kModelCount ? kModelNames[model] : "";
}

const char* CGritboxCore::GetModelNames()
{
    // Static, so the returned pointer stays valid after the call; a name's position in the list is
    // its "Model" value.
    static const std::string names = []
    {
        std::string joined;
        for (int model = 0; model < kModelCount; ++model)
            joined += (model > 0 ? ";" : "") + std::string(kModelNames[model]);
        return joined;
    }();
    return names.c_str();
}

// Input updates -------------------------------------------------------------------------------

void CGritboxCore::ForwardInputParams(const Audio::DSP::IConstFilterProperties& inputs)
{
    // The slot is chosen before the base forwards anything. The saturating cast and the clamp keep
    // it within 0..6: 2.9 gives 2, -3 gives 0 and 1e12 gives 6. When the inputs hold no values,
    // the current slot stays.
    const auto& values = inputs.GetParamsValues();
    if (values.GetCount() > kModel)
        SelectSlot(std::clamp(Core::SaturatingCast<int>(values.GetAt(kModel)), 0, kModelCount - 1));
    CMultiBuiltInPluginDSPFilter::ForwardInputParams(inputs);
}

double CGritboxCore::MapParamValue(int param, double value,
                                   const DataModel::Objects::IConstParamInfo& target) const
{
    // Rescaled before the base maps it to the target: 0 gives 60, the default 50 gives 75, and 100
    // gives 90.
    if (param == kTone)
        value = kToneScale * value + kToneOffset;
    return CMultiBuiltInPluginDSPFilter::MapParamValue(param, value, target);
}

// Init adapters -------------------------------------------------------------------------------

CProcessingSettings& CInputIOAudioInitConfig::AdaptSettings(CProcessingSettings& result,
                                                            const IProcessInfo& processInfo,
                                                            const CProcessingSettings& requested)
{
    return AdaptToCount(result, processInfo, requested, requested.inputChannels);
}

CProcessingSettings& COutputIOAudioInitConfig::AdaptSettings(CProcessingSettings& result,
                                                             const IProcessInfo& processInfo,
                                                             const CProcessingSettings& requested)
{
    // Under "Mono > Stereo" this runs a 2 -> 2 stage with both channels, where the input adapter
    // would run it as 1 -> 1.
    return AdaptToCount(result, processInfo, requested, requested.outputChannels);
}

CInputIOAudioInitConfig& GetInputIOAudioInitConfig()
{
    static CInputIOAudioInitConfig config;
    return config;
}

COutputIOAudioInitConfig& GetOutputIOAudioInitConfig()
{
    static COutputIOAudioInitConfig config;
    return config;
}

} // namespace Orvel::PluginsFilters
