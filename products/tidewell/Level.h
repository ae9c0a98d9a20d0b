#pragma once

// A multichannel level control: one "Level" parameter in percent, applied to
// every channel with a square law (50 % is a gain of 0.25, about -12 dB) and
// followed sample by sample when a block carries in-block ramps of it.
//
// At 100 % without a ramp a block is a plain copy. Otherwise each output is
// input x level², channels beyond the inputs read as silence, and results
// whose exponent bits are all zero (zero or subnormal) are written as +0.0.
// A block with fewer streams than the configured channels is left untouched.
//
// Threads: as every core processor; nothing allocates after Init.

#include "datamodel/processing/ProcessInfo.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"

namespace Orvel::Audio::DSP::Filters
{

class CLevel : public CBaseCoreDSPFilter
{
public:
    explicit CLevel(int channelCount);
    CLevel(const CLevel& other);
    CLevel& operator=(const CLevel&) = delete;
    ~CLevel() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    // With exactly one parameter value, takes it as the level; the gain
    // follows the level in any case.
    void UpdateInputs(const IConstFilterProperties& inputs) override;

    // The level as a fraction (1.0 = 100 %) and the gain now in use.
    double GetLevel() const { return m_values[0]; }
    double GetGain() const { return m_gain; }

    // Frame-processor callbacks.
    void ProcessFrame(double* frame);
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();

protected:
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    // Orders of in-block variation followed per sample; further orders are
    // ignored (the block still ends exactly at its end value).
    static constexpr int kMaxOrders = 4;

    TFrameProcessor<double> m_frames;
    // [0] the level, [1 + k] the per-sample increment of order k.
    double m_values[1 + kMaxOrders] = {1.0, 0.0, 0.0, 0.0, 0.0};
    int m_orders = 0;
    double m_gain = 1.0;
    CProcessInfo m_processInfo;
};

} // namespace Orvel::Audio::DSP::Filters
