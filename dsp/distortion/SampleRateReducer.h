#pragma once

// Lowers the effective sample rate of one channel by 2^s (s = 0 to 8 stages)
// and brings it back to the full rate, one sample in, one sample out.
//
// Each stage halves the rate: it takes every second value of the stage above
// it, either as it is or, with anti-aliasing, through the down filter of a
// half-band pair. Once every 2^s input samples the deepest stage's value is
// expanded back through the stages, each value becoming two: held (without
// anti-aliasing) or through the up filter. Until the first expanded values
// arrive, the input passes unchanged. Without anti-aliasing the output holds
// every 2^s-th input (the last of each group) for 2^s samples.
//
// A change of the stage count resets every stage, so that no value left over
// from the previous count adds latency or comes out of order.
//
// Construction allocates; processing, Reset and both setters do not.

#include "core/base/Collections.h"
#include "dsp/distortion/HalfBandFilter.h"
#include "dsp/runtime/CircularBuffer.h"

namespace Orvel::Audio::DSP::Algorithm
{

class CSampleRateReducer
{
public:
    static constexpr int kMaxStages = 8;
    // The decimation design order at "Full" anti-aliasing.
    static constexpr int kMaxAntiAlias = CHalfBandFilter::kMaxOrder;

    // No stage in use, no anti-aliasing, every stage reset.
    CSampleRateReducer();
    CSampleRateReducer(const CSampleRateReducer&) = default;
    CSampleRateReducer& operator=(const CSampleRateReducer&) = default;

    // Clamped to 0 to 8; a different count resets every stage.
    void SetStageCount(int count);
    int GetStageCount() const { return m_stageCount; }
    // Off at 0 (or below); otherwise every stage's filters take the
    // decimation design of order min(order, 6).
    void SetAntiAlias(int order);
    bool IsAntiAliased() const { return m_antiAlias; }
    const CHalfBandStage& GetStage(int index) const { return m_stages[index]; }

    // Clears every filter state and every pending value.
    void Reset();

    double Process(double x);

private:
    // Two full-rate values of `stage` made from v, appended to its output ring.
    void Expand(int stage, double v);

    CHalfBandStage m_stages[kMaxStages];
    // The last two values each stage took in.
    Core::TCircularBuffer<double> m_inputs[kMaxStages];
    // Values each stage made on the way back, oldest first once read from the
    // pending count; stage i holds up to 2^(8 - i).
    Core::TCircularBuffer<double> m_outputs[kMaxStages];
    // 0 or 1: whether the stage holds the first value of a pair.
    int m_toggles[kMaxStages] = {};
    int m_pending[kMaxStages] = {};
    int m_stageCount = 0;
    bool m_antiAlias = false;
};

} // namespace Orvel::Audio::DSP::Algorithm
