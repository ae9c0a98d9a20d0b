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
// Output curves: the "Pre" equaliser's overall response, then its stages'
// dB responses (low cut, low shelf, four peaks, high shelf, high cut, two
// combs: "Pre LC Frequency Response (Gain dB)" and so on) and its analyser's
// spectrum; the core's curves; then the same for "Post".
//
// Channels: N main inputs plus N side-chain inputs (bus "Side Chain"), N
// outputs; alternatives i = 1..N take i + i inputs and give i outputs.
//
// Threads: as CFilterChain.

#include "core/base/RefCount.h"
#include "dsp/composition/FilterChain.h"
#include "math/compound/FunctionsComposition.h"

#include <array>
#include <limits>
#include <memory>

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
    // Output curve index of the overall response (dB over frequency) of the
    // "Pre" (0) or "Post" (1) equaliser: the product of its stages' linear
    // responses (gain, the ten filters, the convolution's spectrum) in dB.
    int GetResponseCurveIndex(int equaliser) const { return m_responses[equaliser == 0 ? 0 : 1].slot; }

    // IFilter / chain hooks ------------------------------------------------------

    Audio::DSP::IFilter* Clone() const override { return new CFraymax(*this); }
    // The tone-stack link with the new values, then the chain's update.
    void UpdateInputs(const Audio::DSP::IConstFilterProperties& inputs) override;
    // With parameter changes in the block: the link with its start values,
    // then with its end values; then the chain's processing.
    void Process(Audio::DSP::CAudioBlock& block) override;
    bool ProcessSilentInput(Audio::DSP::CAudioBlock& block) override;
    // The chain's refresh; an equaliser's response is rebuilt, and flagged
    // changed, when any of its stage curves changed (their flags are cleared).
    bool UpdateOutputObjects() override;
    void PrepareChildInitConfig(Audio::DSP::CFilterInitConfig& config, int child) override;
    int GetChildOutputCount(int child) const override;

private:
    // "BASS", "MID" and "TREBLE" follow the equaliser gains that "EQ Control"
    // picks (none, "Pre" or "Post"), and the gains follow the controls, through
    // the hosting plug-in held by "Self" so that the plug-in model, its editor
    // and automation see ordinary parameter changes. When a control and its
    // gain change at once, the gain wins. Nothing without a hosting plug-in.
    void LinkToneStack(const Audio::DSP::IConstFilterProperties& inputs);
    // Whether the parameter is flagged changed with a value the link did not
    // write itself. The link writes through the plug-in, and its write comes
    // back flagged a block or more later; meanwhile the other side may have
    // moved (a control turned on another thread between the block's input
    // copy and the link). Taken for a change, that echo of an older value
    // would win over the newer one and turn the control back.
    bool IsChangedByOthers(const Core::IConstVector<Core::IDirty>& changed,
                           const Core::IConstValueVector<double>& values, int param);
    void LinkBlock(const Audio::DSP::CAudioBlock& block);
    void BuildObjects();
    // Rebuilds the response of equaliser 0 or 1 from its stages' current
    // curves when one changed, or always when forced; true when rebuilt.
    bool RebuildResponse(int equaliser, bool force);
    bool IsSideChainTap(int child) const;

    int m_channels;
    bool m_meters;
    int m_selfProperty = -1;
    struct CResponse
    {
        int slot = -1;
        std::unique_ptr<Math::IFunction> product;
        std::unique_ptr<Math::CFunctionsComposition> curve;
        // The previous build, kept for one more rebuild: a reader may still hold it.
        std::unique_ptr<Math::IFunction> oldProduct;
        std::unique_ptr<Math::CFunctionsComposition> oldCurve;
    };
    CResponse m_responses[2];
    // The value of "Self" as last received; it answers the hosting plug-in.
    Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&> m_self;
    static std::array<double, kParamCount> MakeUnsent()
    {
        std::array<double, kParamCount> values;
        values.fill(std::numeric_limits<double>::quiet_NaN());
        return values;
    }
    // The value the link last wrote to each parameter (NaN: none, or
    // overwritten since). Only the link's thread touches it: the hosting
    // model never runs the core's input updates on two threads at once.
    std::array<double, kParamCount> m_linkSent = MakeUnsent();
};

} // namespace Orvel::PluginsFilters
