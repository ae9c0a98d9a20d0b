#pragma once

// Butterworth low-pass and high-pass filters of every channel, with a
// "Frequency" parameter (Hz, 20 to 22000, log travel) and a "Slope"
// parameter in steps of 6 dB/oct (order 0 to the maximum order; its
// metadata carries "max_slope" for hosts that limit its speed). Ramps of the
// slope pass through fractional orders: the stage that tells two neighbouring
// orders apart is blended in, so the response moves without jumps.
//
// Outputs two curves: "Frequency Response (Gain)" (linear magnitude) and
// "Frequency Response (Gain dB)". A fractional order is shown as the whole
// order above it.
//
// Frequencies at or above half the sample rate are designed just below it.
// Slopes outside 0 .. maximum order are clamped. Ramps are followed to the
// second order of differences; higher orders are ignored (the block still
// ends on its end values). Silent until the first parameter update after
// Init (Init with pushDefaultInputs provides one).

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/filters/FiltersCascade.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"
#include "math/functions/FilterResponse.h"
#include "math/compound/FunctionsComposition.h"

namespace Orvel::Audio::DSP::Filters
{

class CButterworthFilter : public CBaseCoreDSPFilter
{
public:
    // Control point: normalised angular frequency (radians per sample) and order.
    struct CControlPoint
    {
        double omega = 0.0;
        double order = 0.0;
    };

    ~CButterworthFilter() override = default;

    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    bool UpdateOutputObjects() override;
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }

    const Algorithm::ButterworthFilterProc<double>& GetCascade() const { return m_cascade; }
    const CControlPoint& GetControlPoint() const { return m_points[0]; }
    int GetMaxOrder() const { return m_maxOrder; }

    // Frame-processor callbacks (audio thread).
    void ProcessFrame(double* frame) { m_cascade.Process(frame); }
    void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues();

protected:
    // `channels` inputs and outputs; `maxOrder` the highest order and Slope step.
    CButterworthFilter(int channels, int maxOrder);
    CButterworthFilter(const CButterworthFilter& other);

    // The design formula of the concrete class.
    virtual void Design(double omega) = 0;
    Algorithm::ButterworthFilterProc<double>& Cascade() { return m_cascade; }

    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnSilenceSkipped(int sampleCount) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    static constexpr int kMaxRampOrders = 2;

    void BindCurves();
    void UpdateCoefficients();

    TFrameProcessor<double> m_frames;
    CProcessInfo m_processInfo;
    Algorithm::ButterworthFilterProc<double> m_cascade;
    double m_omegaPerHz = 0.0;
    CControlPoint m_points[1 + kMaxRampOrders];
    int m_rampOrders = 0;
    int m_maxOrder = 0;
    Functions::CFilterCascadeGainResponse m_response;
    Math::CFunctionsComposition m_responsedB{2, 0};
    bool m_responseDirty = false;
    mutable CDirtyFlags m_curvesChanged;
    Core::TPointersValueVector<const Math::IFunction> m_curveValues{2};
};

class CButterworthLowPassFilter final : public CButterworthFilter
{
public:
    // "Frequency" defaults to 22000 Hz.
    CButterworthLowPassFilter(int channels, int maxOrder);
    CButterworthLowPassFilter(const CButterworthLowPassFilter& other) = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

protected:
    void Design(double omega) override;
};

class CButterworthHighPassFilter final : public CButterworthFilter
{
public:
    // "Frequency" defaults to 20 Hz.
    CButterworthHighPassFilter(int channels, int maxOrder);
    CButterworthHighPassFilter(const CButterworthHighPassFilter& other) = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;

protected:
    void Design(double omega) override;
};

// Copies the cascade's section count, odd flag and coefficients into the
// response, with `invSampleRate` (s) in every section; true when anything
// differed. The blend weights are not part of the response.
bool UpdateResponseFromCascade(Functions::CFilterCascadeGainResponse& response,
                               const Algorithm::ButterworthFilterProc<double>& cascade, double invSampleRate);

} // namespace Orvel::Audio::DSP::Filters
