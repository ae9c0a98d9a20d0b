#pragma once

// The complete distortion and amp-modelling effect as one filter: a serial
// chain of input gain, gate, compressor, a first equaliser ("Pre"), the
// distortion core, a second equaliser ("Post"), output gain and limiter, with
// peak meters between the stages and side-chain taps that choose what feeds
// the core's dynamics ("Side Chain": the signal after the input gain, the
// gate, the compressor, the "Pre" equaliser, or the external side-chain bus).
//
// Stages whose settings make them neutral are bypassed with a fade: the gate
// and compressor at ratio 1, equaliser shelves and peaks at 0 dB, combs at 0 %,
// the cut filters at slope 0; "Pre Enable", "Post Enable", "Destruction",
// "Limiter" and each equaliser's "Analysis" switch their stages. Built
// without meters, the input, makeup, output and equaliser meters never run.
//
// Parameters: 109 in a fixed order (see kParamCount and the named indices);
// a hosting plug-in puts its "Bypass" first. "EQ Control", "BASS", "MID" and
// "TREBLE" are the tone-stack controls; "BASS", "MID" and "TREBLE" are never
// saved (metadata "persistent" off). The input custom property "Self" is
// marked "self_plugin" so a hosting model hands in the plug-in itself.
//
// Channels: N main inputs plus N side-chain inputs (bus "Side Chain"), N
// outputs; alternatives i = 1..N take i + i inputs and give i outputs.
//
// Threads: as CFilterChain.

#include "dsp/FilterChain.h"

namespace Orvel::PluginsFilters
{

class CFraymax : public Audio::DSP::CFilterChain
{
public:
    // Indices of the parameters the filter itself reasons about.
    enum EParam
    {
        kInGain = 0,
        kSideChain = 1,
        kGateRatio = 3,
        kCompRatio = 7,
        kPreEnable = 11,
        kPreLSGain = 15,
        kPreP2Gain = 21,
        kPreHSGain = 26,
        kPreAnalysis = 32,
        kDestruction = 33,
        kCoreFirst = 34,
        kGain = 63,
        kPostEnable = 64,
        kPostLSGain = 68,
        kPostP2Gain = 74,
        kPostHSGain = 79,
        kOutGain = 86,
        kLimiter = 87,
        kEQControl = 105,
        kBass = 106,
        kMid = 107,
        kTreble = 108,
        kParamCount = 109
    };

    // Child indices of the top-level stages, in chain order.
    enum EStage
    {
        kInGainStage,
        kInMeter,
        kTapExternal,
        kTapInput,
        kGate,
        kTapGate,
        kCompressor,
        kMakeupGain,
        kMakeupMeter,
        kTapComp,
        kPreEQ,
        kTapPreamp,
        kCore,
        kCoreGain,
        kCoreMeter,
        kPostEQ,
        kOutGainStage,
        kLimiterStage,
        kOutMeter,
        kStageCount
    };

    // Child indices inside each equaliser.
    enum EEqualiserStage
    {
        kLowCut,
        kLowShelf,
        kPeak1,
        kPeak2,
        kPeak3,
        kPeak4,
        kHighShelf,
        kHighCut,
        kComb1,
        kComb2,
        kConvolution,
        kEQGain,
        kAnalyser,
        kEQMeter,
        kEQStageCount
    };

    CFraymax(int channels, bool meters);
    CFraymax(const CFraymax& other);
    CFraymax& operator=(const CFraymax&) = delete;
    ~CFraymax() override = default;

    static const Audio::DSP::IConstFilterProductInfo& ProductInfo();

    bool HasMeters() const { return m_meters; }
    int GetChannelCount() const { return m_channels; }
    int GetSelfPropertyIndex() const { return m_selfProperty; }

    // IFilter / chain hooks ------------------------------------------------------

    Audio::DSP::IFilter* Clone() const override { return new CFraymax(*this); }
    void PrepareChildInitConfig(Audio::DSP::CFilterInitConfig& config, int child) override;
    int GetChildOutputCount(int child) const override;

private:
    void BuildObjects();
    bool IsSideChainTap(int child) const;

    int m_channels;
    bool m_meters;
    int m_selfProperty = -1;
};

} // namespace Orvel::PluginsFilters
