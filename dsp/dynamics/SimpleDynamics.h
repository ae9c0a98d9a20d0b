#pragma once

// Feed-forward gate and compressor with one peak detector linked over all
// channels (attack, release) and one gain applied to every channel.
//
// CSimpleGate is a downward expander: below the threshold T the output level
// is T (a / T)^R, so in dB out = T + R (in - T); "Ratio" R (1 to 30) is shown
// as "1:R". CSimpleCompressor: above the threshold the output level is
// T (a / T)^s, in dB out = T + s (in - T); its "Ratio" is the slope s (0 to 1)
// shown as "R:1" with R = 1 / s, 0 holding the level at the threshold.
//
// Input parameters: 0 "Threshold" (dB; gate -80 to 0, default -60;
// compressor -60 to 0, default 0), 1 "Ratio", 2 "Attack" and 3 "Release"
// (ms, 0 to 1000, defaults 10 and 400). Private output parameter "GR", the
// gain reduction in dB (-60 to 0). Tail: four release times.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/dynamics/MultiChannelEnvelopeProc.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"

namespace Orvel::Audio::DSP::Filters
{

struct CSimpleDynamicsSettings
{
    // The largest number of channels; alternatives offer 1 to N of them.
    std::int32_t channelCount = 1;
};

// Gain laws: the gain for the detector level a, threshold t and exponent e;
// Gains fills gains[k] = Gain(levels[k], t, e), with the same bits.
struct SGateLaw
{
    static double Gain(double a, double t, double e);
    static void Gains(const double* levels, double* gains, int count, double t, double e);
};

// The compressor's power (a / t)^e comes from the lane power (relative error
// below 1e-10 of std::pow, far below a float's 6e-8) where a / t lies in
// (1e-30, 1e30) and e log2(a / t) within +-200, which holds over the knobs'
// ranges; elsewhere (an infinite level, a threshold of 0) from std::pow.
struct SCompressorLaw
{
    static double Gain(double a, double t, double e);
    static void Gains(const double* levels, double* gains, int count, double t, double e);
};

// The layout and operations shared by the gate and the compressor.
template <class Law>
class TSimpleDynamicsFilter : public CBaseCoreDSPFilter
{
public:
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override { return m_outputValues; }

    // The linear gain applied to the last sample (1 after Init and Reset).
    double GetGain() const { return m_detector.gain; }

    // Frame-processor callbacks.
    void ProcessFrame(double* frame);
    void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues();

protected:
    explicit TSimpleDynamicsFilter(const CSimpleDynamicsSettings& settings);
    TSimpleDynamicsFilter(const TSimpleDynamicsFilter& other) = default;
    ~TSimpleDynamicsFilter() override = default;

    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    // Publishes "GR"; true when it changed.
    bool UpdateOutputValues() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // Orders of in-block variation followed per sample; further orders are
    // ignored (the block still ends exactly at its end values).
    static constexpr int kMaxOrders = 4;

    // Parameter state of one variation order (order 0: the current values).
    struct SOrder
    {
        double thresholdFactor = 1.0;
        double ratio = 0.0;
        // In samples.
        double attack = 0.0;
        double release = 0.0;
    };

    void ApplyOrderZero();

    TFrameProcessor<double> m_frames;
    CProcessInfo m_processInfo;
    SOrder m_state[1 + kMaxOrders];
    int m_orders = 0;
    // Threshold, exponent (ratio - 1) and gain live in the detector.
    Algorithm::MultiChannelEnvelopeProc m_detector;
    CDynamicParamsValues m_outputValues{1};
};

class CSimpleGate : public TSimpleDynamicsFilter<SGateLaw>
{
public:
    explicit CSimpleGate(const CSimpleDynamicsSettings& settings = CSimpleDynamicsSettings());
    CSimpleGate(const CSimpleGate& other) = default;
    CSimpleGate& operator=(const CSimpleGate&) = delete;
    ~CSimpleGate() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
};

class CSimpleCompressor : public TSimpleDynamicsFilter<SCompressorLaw>
{
public:
    explicit CSimpleCompressor(const CSimpleDynamicsSettings& settings = CSimpleDynamicsSettings());
    CSimpleCompressor(const CSimpleCompressor& other) = default;
    CSimpleCompressor& operator=(const CSimpleCompressor&) = delete;
    ~CSimpleCompressor() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
};

extern template class TSimpleDynamicsFilter<SGateLaw>;
extern template class TSimpleDynamicsFilter<SCompressorLaw>;

} // namespace Orvel::Audio::DSP::Filters
