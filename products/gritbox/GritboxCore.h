#pragma once

// The amplifier stage of Gritbox: seven instances of the Fraymax distortion
// plug-in, one per amplifier model, each loaded at construction with a preset
// the program carries (GritboxPresets.cpp). Exactly one model runs; choosing
// another cross-fades from the old to the new one.
//
// Seven controls of its own: "Model" picks the running model on every input
// update; "Drive", "Bass", "Mid", "Treble", "Tone" and "Volume" go to fixed
// parameters of all seven plug-ins alike, so a model switched to later
// already has the current settings. "Tone" 0..100 % moves the "Post"
// equaliser's high cut between 60 % and 90 % of its (logarithmic) travel.
//
// Also here: the two init adapters the amplifier chain gives its stages, which
// run a stage with the chain's input or output channel count, capped by what
// the stage's main configuration takes.
//
// Threads: built (plug-ins made, presets read) on the thread that builds the
// chain; model selection and forwarding run on the audio thread inside the
// chain's processing.

#include "datamodel/processing/Filter.h"
#include "pluginhost/MultiBuiltInPluginDSPFilter.h"

namespace Orvel::PluginsFilters
{

class CGritboxCore : public Audio::PluginHost::CMultiBuiltInPluginDSPFilter
{
public:
    enum EParam
    {
        kModel,
        kDrive,
        kBass,
        kMid,
        kTreble,
        kTone,
        kVolume,
        kParamCount
    };

    static constexpr int kModelCount = 7;

    // The hosted plug-in's parameters the controls drive ("Bypass" is 0).
    enum EPluginParam
    {
        kPluginDrive = 60,
        kPluginPostHCFrequency = 81,
        kPluginOutGain = 87,
        kPluginBass = 107,
        kPluginMid = 108,
        kPluginTreble = 109
    };

    // Registers the Fraymax plug-in when needed, makes the seven models, reads
    // their presets and selects model 0.
    CGritboxCore();
    ~CGritboxCore() override;

    // A new stage with fresh plug-ins at their presets and model 0; nothing of
    // this one's values is copied.
    Audio::DSP::IFilter* Clone() const override;

    // Selects the model from "Model" (truncated towards zero), then forwards
    // the changed controls.
    void ForwardInputParams(const Audio::DSP::IConstFilterProperties& inputs) override;
    // "Tone" t is sent as the position of 0.3 t + 60 on its own travel; the
    // other controls as the base sends them.
    double MapParamValue(int param, double value,
                         const DataModel::Objects::IConstParamInfo& target) const override;

    // "Classic Clean LGCY" ... "Classic Bass"; "" outside 0..6.
    static const char* GetModelName(int model);
    // The model names joined by ';' (the "Model" texts).
    static const char* GetModelNames();

private:
    CGritboxCore(const CGritboxCore& other);

    void AddOwnParams();
    // Steps shared by construction and cloning: product record, presets, model 0.
    void SetUpModels();
    // Reads the model's embedded preset into its plug-in as a preset file is
    // read; false when the model has no plug-in or the text does not parse.
    bool LoadModelPreset(int model);
};

// The embedded preset text of a model (a complete preset document); null
// outside 0..6.
const char* GetGritboxModelPreset(int model);

// Runs a stage with the chain's input channel count on both sides, capped by
// the stage's main configuration; every other setting passes through.
class CInputIOAudioInitConfig : public Audio::DSP::IAudioInitConfig
{
public:
    Audio::DSP::CProcessingSettings& AdaptSettings(Audio::DSP::CProcessingSettings& result,
                                                   const Audio::DSP::IProcessInfo& processInfo,
                                                   const Audio::DSP::CProcessingSettings& requested) override;
};

// The same with the chain's output channel count.
class COutputIOAudioInitConfig : public Audio::DSP::IAudioInitConfig
{
public:
    Audio::DSP::CProcessingSettings& AdaptSettings(Audio::DSP::CProcessingSettings& result,
                                                   const Audio::DSP::IProcessInfo& processInfo,
                                                   const Audio::DSP::CProcessingSettings& requested) override;
};

// The process-wide instances (the adapters keep no state).
CInputIOAudioInitConfig& GetInputIOAudioInitConfig();
COutputIOAudioInitConfig& GetOutputIOAudioInitConfig();

} // namespace Orvel::PluginsFilters
