#pragma once

// One biquad section on every channel, designed by the audio-EQ-cookbook
// formulas: high and low shelves (shelf slope 1) and a peak filter with a
// bandwidth in octaves. Parameters (shelves): "Frequency" (Hz, 10 to 22000,
// default 500), "Gain" (dB, -40 to 40); peak: "Frequency" (Hz, 20 to 22000,
// default 650), "Bandwidth" (octaves, 0.01 to 5, default 1), "Gain" (dB).
//
// Outputs three curves: "Frequency Response (Gain)" (linear magnitude),
// "Frequency Response (Gain dB)" and "Frequency Response (Phase)" (turns).
//
// Ramps are followed sample by sample to the second order of differences
// (higher orders ignored), the gain stepped geometrically so that its dB
// value moves linearly. Frequencies at or above half the sample rate are
// designed just below it. Silent (all coefficients 0) until the first
// parameter update after Init.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"
#include "math/functions/FilterResponse.h"
#include "math/compound/FunctionsComposition.h"

#include <vector>

namespace Orvel::Audio::DSP::Filters
{

// y = b0 x + b1 x1 + b2 x2 + c1 y1 + c2 y2 (c1 = -a1/a0, c2 = -a2/a0).
struct CBiquadCoefficients
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0;
};

class CBiquadFilter : public CBaseCoreDSPFilter
{
public:
    // Design values: omega (radians per sample), half the bandwidth in
    // octaves (peak only) and the gain term (shelves 10^(dB/80), peak
    // 10^(dB/40)). Ramp steps add to omega and width and multiply the gain.
    struct CControlPoint
    {
        double omega = 0.0;
        double width = 0.0;
        double gain = 1.0;
    };

    ~CBiquadFilter() override = default;

    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool UpdateOutputObjects() override;
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }

    const CBiquadCoefficients& GetCoefficients() const { return m_coefficients; }
    const CControlPoint& GetControlPoint() const { return m_points[0]; }

    // Frame-processor callbacks (audio thread).
    void ProcessFrame(double* frame);
    void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues();

protected:
    explicit CBiquadFilter(int channels);
    CBiquadFilter(const CBiquadFilter& other);

    // Point 0 from the parameter values, or a ramp step from their per-sample differences.
    virtual CControlPoint ToControlPoint(const Core::IConstValueVector<double>& values) const = 0;
    virtual CBiquadCoefficients Design(const CControlPoint& point) const = 0;
    double GetInvSampleRate() const { return m_invSampleRate; }

    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnSilenceSkipped(int sampleCount) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // One channel's memories (double), or two channels' in the lanes of a vector.
    template <class V>
    struct TState
    {
        V x1{}, x2{}, y1{}, y2{};
    };
    using CState = TState<double>;
    static constexpr int kMaxRampOrders = 2;

    // One sample through one channel's state, or through two in the lanes
    // (every path uses it, so all do the same operations in the same order).
    template <class V>
    static V Step(const CBiquadCoefficients& c, TState<V>& z, V x);

    void BindCurves();
    void Redesign();

    TFrameProcessor<double> m_frames;
    CProcessInfo m_processInfo;
    CBiquadCoefficients m_coefficients;
    std::vector<CState> m_states;
    double m_invSampleRate = 0.0;
    Functions::CBiquadGain m_gainResponse;
    Math::CFunctionsComposition m_gaindBResponse{2, 0};
    Functions::CBiquadPhaseShift m_phaseResponse;
    bool m_responseDirty = false;
    mutable CDirtyFlags m_curvesChanged;
    Core::TPointersValueVector<const Math::IFunction> m_curveValues{3};
    CControlPoint m_points[1 + kMaxRampOrders];
    int m_rampOrders = 0;
};

class CHighShelfFilter final : public CBiquadFilter
{
public:
    explicit CHighShelfFilter(int channels);
    CHighShelfFilter(const CHighShelfFilter& other) = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    // omega in radians per sample, r = 10^(dB/80).
    static CBiquadCoefficients DesignShelf(double omega, double r);

protected:
    CControlPoint ToControlPoint(const Core::IConstValueVector<double>& values) const override;
    CBiquadCoefficients Design(const CControlPoint& point) const override;
};

class CLowShelfFilter final : public CBiquadFilter
{
public:
    explicit CLowShelfFilter(int channels);
    CLowShelfFilter(const CLowShelfFilter& other) = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    // omega in radians per sample, r = 10^(dB/80).
    static CBiquadCoefficients DesignShelf(double omega, double r);

protected:
    CControlPoint ToControlPoint(const Core::IConstValueVector<double>& values) const override;
    CBiquadCoefficients Design(const CControlPoint& point) const override;
};

class CPeakFilter final : public CBiquadFilter
{
public:
    explicit CPeakFilter(int channels);
    CPeakFilter(const CPeakFilter& other) = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    // omega in radians per sample, h half the bandwidth in octaves, a = 10^(dB/40).
    static CBiquadCoefficients DesignPeak(double omega, double h, double a);

protected:
    CControlPoint ToControlPoint(const Core::IConstValueVector<double>& values) const override;
    CBiquadCoefficients Design(const CControlPoint& point) const override;
};

} // namespace Orvel::Audio::DSP::Filters
