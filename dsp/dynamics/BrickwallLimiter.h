#pragma once

// Keeps every output sample within +-1.0 without latency: one peak detector
// linked over all channels (instant attack, exponential release "Decay Time")
// drives one gain applied to every channel. With a "Knee" of K dB the gain
// reduction starts at the level p = 10^(-K/20): the output level
// a - (a - p)^2 / (4 (1 - p)) rises from p to 1 for detector levels up to
// 2 - p, and above that the peak is held at exactly 1.0. Knee 0 limits hard.
//
// Input parameters: 0 "Decay Time" (ms, 0 to 5000, default 800), 1 "Knee"
// (dB, 0 to 30, default 0). Output parameter "Attenuation" (dB, -60 to 0),
// public or private by the settings. Tail: four decay times (80 dB of release).

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/DynamicParamsValues.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/dynamics/MultiChannelEnvelopeProc.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"

namespace Orvel::Audio::DSP::Filters
{

struct CBrickwallLimiterSettings
{
    // The largest number of channels; alternatives offer 1 to N of them.
    std::int32_t channelCount = 1;
    // True: "Attenuation" is a private output parameter.
    bool privateOutputs = false;
};

class CBrickwallLimiter : public CBaseCoreDSPFilter
{
public:
    explicit CBrickwallLimiter(const CBrickwallLimiterSettings& settings = CBrickwallLimiterSettings());
    CBrickwallLimiter(const CBrickwallLimiter& other) = default;
    CBrickwallLimiter& operator=(const CBrickwallLimiter&) = delete;
    ~CBrickwallLimiter() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const Core::IConstValueVector<double>& GetOutputParamsValues() const override;
    const Core::IConstValueVector<double>& GetPrivateOutputParamsValues() const override;

    // The linear gain applied to the last sample (1 after Init and Reset).
    double GetGain() const { return m_gain; }

    // Frame-processor callbacks.
    void ProcessFrame(double* frame);
    void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues();

protected:
    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    // Publishes the attenuation in dB; true when it changed.
    bool UpdateOutputValues() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // Orders of in-block variation followed per sample; further orders are
    // ignored (the block still ends exactly at its end values).
    static constexpr int kMaxOrders = 4;

    void SetDecay(double samples);
    // The gain for the detector level a.
    double GainFor(double a) const;

    TFrameProcessor<double> m_frames;
    CProcessInfo m_processInfo;
    // [0] the current value, [1 + k] the per-sample step of order k.
    double m_decay[1 + kMaxOrders] = {};
    double m_kneeFactor[1 + kMaxOrders] = {1.0, 1.0, 1.0, 1.0, 1.0};
    int m_orders = 0;
    Algorithm::MultiChannelEnvelopeProc m_detector;
    // Knee start: the detector level where the reduction begins.
    double m_kneeStart = 1.0;
    double m_gain = 1.0;
    CDynamicParamsValues m_outputValues{1};
};

} // namespace Orvel::Audio::DSP::Filters
