#pragma once

// A feed-forward comb on every channel: the input plus a copy delayed by one
// period of "Freq" (Hz, 20 to 22000), scaled by "Mix" (-100 to +100 %).
// Positive mixes put peaks (up to +6 dB) at multiples of the frequency,
// negative ones notches. The delay glides to its target with a time constant
// of about 17.4 ms (the remaining distance shrinks by 10^-25 per second) and
// is read with linear interpolation.
//
// Outputs "Frequency Response (Gain)" and "Frequency Response (Gain dB)",
// showing the target delay. The tail is the whole part of the gliding delay.
// Delay lines keep their contents across skipped silent blocks. Ramps are
// followed to the second order of differences; higher orders are ignored.

#include "core/base/CollectionViews.h"
#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/filters/CombDelayProc.h"
#include "dsp/filters/CombFilterResponse.h"
#include "dsp/runtime/CircularBuffer.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"
#include "math/compound/FunctionsComposition.h"

#include <vector>

namespace Orvel::Audio::DSP::Filters
{

class CCombFilter final : public CBaseCoreDSPFilter
{
public:
    explicit CCombFilter(int channels);
    CCombFilter(const CCombFilter& other);
    CCombFilter& operator=(const CCombFilter&) = delete;
    ~CCombFilter() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    std::int32_t GetTailSize() const override { return m_comb.delay; }
    bool UpdateOutputObjects() override;
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }

    // Samples.
    double GetCurrentDelay() const { return m_currentDelay; }
    double GetTargetDelay() const { return m_targetDelay; }
    // Capacity of each delay line (a power of two), 0 before Init.
    int GetLineSize() const { return m_comb.lines.empty() ? 0 : m_comb.lines.front().GetCount(); }

    // Frame-processor callbacks (audio thread).
    void ProcessFrame(double* frame);
    void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues();

protected:
    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // Normalised frequency (cycles per sample) and mix (-1 to 1).
    struct CControlPoint
    {
        double frequency = 0.0;
        double mix = 0.0;
    };
    static constexpr int kMaxRampOrders = 2;

    // The samples a run handles between two glides of its delay table.
    static constexpr int kRunPiece = 64;

    void BindCurves();
    void ApplyPoint();
    // One sample's glide of the delay: sets the current delay and the comb's whole and fractional parts.
    void GlideDelay();

    CProcessInfo m_processInfo;
    // The lines, the gains (direct 1, delayed the mix) and the glided delay's
    // whole and fractional parts.
    Algorithm::CombDelayProc m_comb;
    TFrameProcessor<double> m_frames;
    CControlPoint m_points[1 + kMaxRampOrders];
    int m_rampOrders = 0;
    double m_smoothing = 0.0;
    double m_currentDelay = 0.0;
    double m_targetDelay = 0.0;
    Functions::CCombFilterGain m_response;
    Math::CFunctionsComposition m_responsedB{2, 0};
    mutable CDirtyFlags m_curvesChanged;
    Core::TPointersValueVector<const Math::IFunction> m_curveValues{2};
    // A run's delays, per sample of the current piece.
    std::int32_t m_runWhole[kRunPiece] = {};
    double m_runFrac[kRunPiece] = {};
};

} // namespace Orvel::Audio::DSP::Filters
