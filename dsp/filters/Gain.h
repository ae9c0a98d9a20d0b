#pragma once

// A gain in decibels applied to every channel, following in-block ramps of the
// gain sample by sample, with its flat frequency response published as two
// output curves: "Frequency Response (Gain)" (linear gain under the unit "dB")
// and "Frequency Response (Phase)" (always 0).
//
// Input parameter 0: "Gain" in dB, continuous, range from the settings,
// default 0 dB limited to the range. A change before the first Init is ignored.
// At unity gain without a ramp a block is a plain copy (outputs beyond the
// input count receive the last input); otherwise every output sample is
// input x gain, zero or subnormal products written as +0.0, and outputs beyond
// the input count are silent.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"
#include "math/functions/ConstantFunction.h"

namespace Orvel::Audio::DSP::Filters
{

struct CGainSettings
{
    // The largest number of channels; alternatives offer 1 to N of them.
    std::int32_t channelCount = 1;
    // Parameter range, dB.
    double minGain = -60.0;
    double maxGain = 60.0;
    // printf format of the value text (one double); read during construction only.
    const char* valueTextFormat = "%+.2f";
};

// A block through a gain of exactly one without in-block ramps: the inputs
// copied bit for bit (outputs beyond them receive the last input), silence
// without inputs, nothing without outputs.
void PassBlockAtUnity(CAudioBlock& block);

class CGain : public CBaseCoreDSPFilter
{
public:
    explicit CGain(const CGainSettings& settings = CGainSettings());
    // The phase response restarts at 0; everything else is copied.
    CGain(const CGain& other);
    CGain& operator=(const CGain&) = delete;
    ~CGain() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    // Refreshes the gain curve; true when its value changed.
    bool UpdateOutputObjects() override;
    const Core::IConstValueVector<const Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_curveValues;
    }
    Core::IVector<Core::IDirty>& GetOutputCurvesChanged() const override { return m_curvesChanged; }

    // The linear gain now in use.
    float GetLinearGain() const { return m_gain[0]; }

    // Frame-processor callbacks.
    void ProcessFrame(float* frame);
    void ProcessChannelRuns(const CChannelRun* runs, int channels, int count);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();

protected:
    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // Orders of in-block variation followed per sample; further orders are
    // ignored (the block still ends exactly at its end value).
    static constexpr int kMaxOrders = 4;

    TFrameProcessor<float> m_frames;
    // [0] the linear gain, [1 + k] the per-sample factor of order k.
    float m_gain[1 + kMaxOrders] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int m_orders = 0;
    Math::CConstantFunction m_gainResponse{1.0};
    Math::CConstantFunction m_phaseResponse{0.0};
    Core::TPointersValueVector<const Math::IFunction> m_curveValues{2};
    mutable CDirtyFlags m_curvesChanged;
    CProcessInfo m_processInfo;
};

} // namespace Orvel::Audio::DSP::Filters
