#pragma once

// The guitar amplifier's whole signal path as one filter: a serial chain of
// input gain, input meter, the amplifier models, the mono-to-stereo stage,
// the cabinet convolution, the reverb and the output meter, built once in the
// constructor. The stages before the mono-to-stereo stage run with the chain's
// input channel count, those after it with its output channel count
// (configurations "Mono" 1 -> 1, "Stereo" 2 -> 2, "Mono > Stereo" 1 -> 2).
//
// Parameters: "Gain" (dB, locked against presets by default), the seven
// controls of the amplifier models ("Model" to "Volume"), and "Reverb" (%),
// which drives the reverb's "Wet" and "Length" along a perceptual curve and
// bypasses the reverb (with a fade) at exactly 0. Input custom property 0 is
// the cabinet's impulse response. Private outputs 0 to 3 are the input
// meter's peak and peak hold of channels 1 and 2, 4 to 7 the output meter's.
//
// Threads: as CFilterChain.

#include "dsp/composition/FilterChain.h"

namespace Orvel::PluginsFilters
{

// The reverb's "Wet" in % for a "Reverb" amount m = Reverb / 100 (0 to 1):
// with x = sqrt(m), 200 x below x = 0.2, then 40 + 75 (x - 0.2). Negative
// amounts count as 0.
double ReverbWetPercent(double amount);
// The reverb's "Length" in seconds for the same amount: 1 + 3.2 m.
double ReverbLengthSeconds(double amount);

class CGritbox : public Audio::DSP::CFilterChain
{
public:
    enum EParam
    {
        kGain,
        kModel,
        kDrive,
        kBass,
        kMid,
        kTreble,
        kTone,
        kVolume,
        kReverb,
        kParamCount
    };

    // Child indices, in chain order.
    enum EStage
    {
        kInGainStage,
        kInMeter,
        kAmplifier,
        kMonoToStereo,
        kCabinet,
        kReverbStage,
        kOutMeter,
        kStageCount
    };

    // Indices of the process description's configurations.
    enum EConfiguration
    {
        kMono,
        kStereo,
        kMonoToStereoConfiguration
    };

    CGritbox();
    CGritbox(const CGritbox&) = delete;
    CGritbox& operator=(const CGritbox&) = delete;
    ~CGritbox() override = default;

    static const Audio::DSP::IConstFilterProductInfo& ProductInfo();
    // Shared by every instance: "Mono", "Stereo", "Mono > Stereo"; main 2 -> 2, default index 2.
    static const Audio::DSP::IProcessInfo& ProcessInfo();

    // A new chain built from scratch: nothing of this one's state (parameter
    // values, impulse response) is copied.
    Audio::DSP::IFilter* Clone() const override { return new CGritbox(); }
    // Note the block's sample count for the reverb's ramp, then the chain's processing.
    void Process(Audio::DSP::CAudioBlock& block) override;
    bool ProcessSilentInput(Audio::DSP::CAudioBlock& block) override;

    // The base mapping; for the reverb, "Wet" and "Length" then go through the
    // reverb curve.
    bool MapChildInputs(int child, const Audio::DSP::IConstFilterProperties& source,
                        Audio::DSP::CFilterProperties& destination) override;
    // The base mapping; when the reverb's inputs vary in the block, "Wet" and
    // "Length" move on one straight line from their curved start values to
    // their curved end values (the first order's increment is the difference
    // over the block's sample count, later orders are 0).
    bool MapChildVariations(int child, const Audio::DSP::IConstFilterPropertiesVariations& source,
                            Audio::DSP::CFilterPropertiesVariations& destination) override;

private:
    int m_reverbStage = -1;
    int m_reverbParam = -1;
    int m_blockSamples = 0;
};

} // namespace Orvel::PluginsFilters
