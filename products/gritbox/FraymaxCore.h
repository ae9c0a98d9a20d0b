#pragma once

// The sample-by-sample distortion engine behind every amplifier model. Per
// channel, in order: an all-pass phase shifter ("Shift Freq", "Shift Amount"),
// an oversampled wave shaper (asymmetric piecewise-linear curve with rounded
// knees, drive, rectification, bit-depth quantisation and a geometric shape
// mix whose amount follows a side-chain envelope), a sample-rate reducer, an
// output gain that falls with the drive, and a dry/wet mix whose dry path goes
// through the same oversampling filters.
//
// Channels: N outputs fed by N main inputs plus N side-chain inputs (the
// second half of the inputs in every configuration); the alternatives k = 1..N
// take k + k inputs and give k outputs. A block whose streams carry fewer
// channels than the configuration needs is skipped untouched.
//
// Inputs: the 32 parameters listed by EParam (values in their display units).
// Outputs: the private meters "Dyn Level" and "Dist Level" (%), and five
// curves: the input waveform of the last 0.2 s, the input and output value
// histograms, the display response (without drive) and the live transfer
// function.
//
// In-block ramps: the first two difference orders of the parameters are
// followed (forward differences, one multiplication for the gain column);
// higher orders are ignored, and every block ends on its target values.
//
// Processing runs in double precision and allocates nothing; Init sizes every
// array. No lock: the owner never runs two operations at once.

#include "core/base/CollectionViews.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/FilterProperties.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/distortion/HalfBandFilter.h"
#include "dsp/distortion/SampleRateReducer.h"
#include "dsp/distortion/ShapedEnvelopeProc.h"
#include "dsp/distortion/TransferFunction.h"
#include "dsp/distortion/ValueHistogram.h"
#include "dsp/filters/FiltersCascade.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"
#include "dsp/tables/LUTFunction.h"
#include "dsp/tables/WaveShapingFunction.h"

#include <vector>

namespace Orvel::PluginsFilters
{

using Audio::DSP::CAudioBlock;
using Audio::DSP::CDirtyFlags;
using Audio::DSP::CDynamicParamsValues;
using Audio::DSP::CFilterInitConfig;
using Audio::DSP::CProcessInfo;
using Audio::DSP::IConstFilterProductInfo;
using Audio::DSP::IFilter;
using Audio::DSP::IProcessInfo;

// The channel layout of the core and of the whole chain around it: `channels`
// main inputs followed by as many side-chain inputs (bus "Side Chain") and
// `channels` outputs, with the alternatives of 1 to `channels` channels.
CProcessInfo MakeFraymaxProcessInfo(int channels);

class CFraymaxCore final : public Audio::DSP::CBaseCoreDSPFilter
{
public:
    using CTransferFunction = CFraymaxTransferFunction;
    using CWaveform = Math::CFloatLinearCircularLUTFunction;

    // Input parameters, in the order of every input value set.
    enum EParam
    {
        kDynRange,        // 0..100 %
        kDynAttack,       // 0..500 ms
        kDynRelease,      // 0..5000 ms
        kDynAttackShape,  // -100..100 %
        kDynReleaseShape, // -100..100 %
        kDynThreshold,    // 0..100 %
        kDynCeiling,      // 0..100 %
        kOversample,      // 0..4: none, 2x .. 16x
        kShiftFreq,       // 20..22000 Hz
        kShiftAmount,     // 0..100: all-pass order
        kXPlusDown,
        kYPlusDown,
        kXPlusUp,
        kYPlusUp,
        kYPlusMax,
        kXMinusDown, // -1..0, the negative side's breakpoints
        kYMinusDown,
        kXMinusUp,
        kYMinusUp,
        kYMinusMax,
        kSymmetric,   // on: the negative side mirrors the positive one
        kSmooth,      // 0..100 %: knee rounding
        kRectify,     // 0..100 %: 50 half wave, 100 full wave
        kBitDepth,    // 1..32 bits, 32 off
        kShapeMix,    // 0..100 %
        kDrive,       // 0..11
        kDecimation,  // 0..8: rate divided by 2^v
        kAntiAlias,   // 0..6: none .. full
        kMix,         // 0..100 % wet
        kDriveRange,  // 0..100 %: 100 % lowers the breakpoints by 66 dB at drive 11
        kDrvDynRedux, // 0..200 %: drive's share in the dynamic modulation
        kDrvVolRedux, // -24..0 dB: output gain at drive 11
        kParamCount
    };
    // Private outputs.
    enum EOutput
    {
        kDynLevel,
        kDistLevel,
        kOutputCount
    };
    // Output curves.
    enum ECurve
    {
        kInputWaveform,
        kInputValues,
        kResponse,
        kFullResponse,
        kOutputValues,
        kCurveCount
    };
    // Difference rows of an in-block ramp; orders beyond are ignored.
    static constexpr int kMaxRampOrders = 2;
    static constexpr int kHistogramBins = 151;

    // `channels` outputs (N): 2N inputs in the main configuration.
    explicit CFraymaxCore(int channels);
    // Continues exactly where `other` stands (filters, envelope, histograms, ring).
    CFraymaxCore(const CFraymaxCore& other);
    CFraymaxCore& operator=(const CFraymaxCore&) = delete;
    ~CFraymaxCore() override = default;

    // The shared, read-only descriptions (built on first use): the 32 input
    // parameters, the 2 private outputs and the 5 output curves.
    static const Audio::DSP::CParamInfoList& InputParamDescriptions();
    static const Audio::DSP::CParamInfoList& PrivateOutputDescriptions();
    static const Audio::DSP::CCurveInfoList& OutputCurveDescriptions();

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // Two seconds, in samples.
    std::int32_t GetTailSize() const override;
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return m_outputs; }
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }
    // Publishes the histograms and the waveform into the curve objects and
    // marks all five curves changed; true.
    bool UpdateOutputObjects() override;

    // State for the owner's display and for tests --------------------------------

    // Control value of parameter `column` (row 0: current; rows 1, 2: per-sample differences).
    double GetControl(int row, int column) const { return m_control[row][column]; }
    const CTransferFunction& GetTransferFunction() const { return m_transfer; }
    const Audio::DSP::Functions::CAsymWaveShapingFunction& GetDisplayShaper() const
    {
        return m_displayShaper;
    }
    double GetOutputGain() const { return m_outputGain; }
    double GetDynamicAmount() const { return m_dynamicAmount; }
    double GetLowBound() const { return m_lowBound; }
    double GetHighBound() const { return m_highBound; }
    double GetEnvelopeLevel() const { return m_envelopeState.level; }
    int GetSideChainStart() const { return m_sideChainStart; }
    double GetSideChainScale() const { return m_sideChainScale; }
    int GetRampOrders() const { return m_rampOrders; }
    const Math::CValueHistogram& GetInputHistogram() const { return m_inputHistogram; }
    const Math::CValueHistogram& GetOutputHistogram() const { return m_outputHistogram; }
    const CWaveform& GetWaveform() const { return m_waveform; }
    const Audio::DSP::Algorithm::COversamplingChain& GetWetOversampler() const { return m_wet; }
    const Audio::DSP::Algorithm::COversamplingChain& GetDryOversampler() const { return m_dry; }
    const Audio::DSP::Algorithm::ButterworthFilterProc<double>& GetPhaseShifter() const { return m_shifter; }
    const Audio::DSP::Algorithm::CSampleRateReducer& GetReducer(int channel) const
    {
        return m_reducers[static_cast<std::size_t>(channel)];
    }

    // Frame-processor callbacks (audio thread) ------------------------------------

    void ProcessFrame(double* frame);
    // Blocks without parameter variations: the side chain for every frame
    // first, then each channel's samples as one run through the stages.
    void ProcessFrames(double* frames, int count, int frameSize);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues() { UpdateControls(); }

protected:
    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    // "Dyn Level" and "Dist Level" from the envelope and the shape mix.
    bool UpdateOutputValues() override;
    // Normalises the histograms, sets the waveform's read window and, while
    // no audio arrived, lets the shape mix follow its knob.
    void OnOutputValuesUpdated() override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    using CShaper = Audio::DSP::Functions::CWaveShapingFunction;

    // One value set into a row of control values; `difference` rows keep the
    // shape columns without their offset of 1. Sets of another size are ignored.
    void ConvertRow(const Core::IConstValueVector<double>& values, double* row, bool difference) const;
    // Envelope, transfer function, dynamics, output gain and phase shifter from row 0.
    void UpdateControls();
    void ConfigureReducers();
    void ConfigureDisplayShaper();
    // Positive side of `target` from row 0 at drive `drive`; negative side too
    // unless "Symmetric" is on, in which case it copies the positive one.
    void ConfigureShaper(Audio::DSP::Functions::CAsymWaveShapingFunction& target, double drive) const;
    void BindCurves();
    // The shape mix at side-chain envelope level `level`.
    double ShapeMixAt(double level) const;
    // A frame's shifted inputs, summed over the channels, into the waveform.
    void PushWaveform(double total);
    // Channel c of a run of frames from its shaped values (reduced in place)
    // and, unless null, its dry values: reducer, output gain and mix.
    void WriteChannel(int c, double* shaped, const double* dry, double* frames, int count, int frameSize);

    // Frames handed over at once: one run of the oversampling chains.
    static constexpr int kChunkFrames = Audio::DSP::Algorithm::COversamplingChain::kMaxRun;

    CProcessInfo m_processInfo;
    Audio::DSP::TFrameProcessor<double> m_frames;

    // Control values: row 0 current, rows 1 and 2 per-sample differences.
    double m_control[1 + kMaxRampOrders][kParamCount] = {};
    int m_rampOrders = 0;
    double m_msToSamples = 0.0;
    double m_hzToRadians = 0.0;
    int m_sideChainStart = 0;
    double m_sideChainScale = 0.0;
    // Set while no audio has arrived since the last shape mix change.
    bool m_idle = true;
    // Whether the block in progress feeds the histograms and the waveform.
    bool m_measure = true;
    double m_outputGain = 1.0;

    Audio::DSP::Algorithm::ShapedEnvelopeProc<double> m_envelope;
    Audio::DSP::Algorithm::ShapedEnvelopeProc<double>::CState m_envelopeState;
    double m_dynamicAmount = 0.0;
    double m_lowBound = 0.0;
    double m_highBound = 1.0;
    double m_shapeMix = 1.0;

    CTransferFunction m_transfer;
    Audio::DSP::Algorithm::ButterworthFilterProc<double> m_shifter;
    Audio::DSP::Algorithm::COversamplingChain m_wet;
    Audio::DSP::Algorithm::COversamplingChain m_dry;
    std::vector<Audio::DSP::Algorithm::CSampleRateReducer> m_reducers;
    // Per output channel, a run's shifted inputs and shaped values, kept for
    // the histograms, which count them in frame order.
    std::vector<double> m_measured;

    Math::CValueHistogram m_inputHistogram;
    Math::CValueHistogram m_outputHistogram;
    Math::CValueHistogram m_publishedInput;
    Math::CValueHistogram m_publishedOutput;
    CWaveform m_waveform;
    CWaveform m_publishedWaveform;
    // Set when m_waveform's points changed since they were last published.
    bool m_waveformWritten = true;
    // Whether a block, a parameter update or a reset came since the display curves
    // were last published: without one they are what was published, and an idle
    // instance (a bypassed model) refreshes nothing.
    bool m_displayTouched = true;
    Audio::DSP::Functions::CAsymWaveShapingFunction m_displayShaper;

    CDynamicParamsValues m_outputs{kOutputCount};
    mutable CDirtyFlags m_curvesChanged;
    Core::TPointersValueVector<const Math::IFunction> m_curveValues{kCurveCount};
};

} // namespace Orvel::PluginsFilters
