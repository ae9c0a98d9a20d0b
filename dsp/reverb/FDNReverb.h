#pragma once

// An algorithmic reverb: a feedback delay network of 4, 8, 16 or 32 lines
// ("Density") mixed by an unnormalised Walsh-Hadamard matrix, with a
// pre-delay, four early taps, per-line decay gains from "Length" (s; above
// 60 s endless, shown "oo") and "Reflectivity", first-order low-cut and
// high-cut filters in the loop, and a very slow sine LFO that modulates the
// line lengths in opposite directions on alternate lines. The inputs, the
// modulated delays and the wet sums compute in doubles; the loop itself
// (interpolated reads, mixing, cut filters, decay gains and the lines) in
// floats.
//
// Parameters: "Density" (0-3), "Pre-Delay" (ms, 0-200), "Length" (s, 0.5-61),
// "Reflectivity" (%), "Lo-Cut" (Hz, 10-1000, "--" at 10), "Hi-Cut" (Hz,
// 500-22000, "--" at 22000), "Dry" (%), "Wet" (%), "Spillover" (stored only).
// Output channel k receives the lines l with l mod channels = k; a change of
// "Density" clears the network. The reported tail is 3 x Length + Pre-Delay
// (endless above 60 s).
//
// Rings are sized at Init (32 lines, 200 ms lines, 136.5 ms taps) and the
// network is set up there from the last parameter values, so it is usable
// without a further update. Processing allocates nothing.

#include "datamodel/description/FilterProductInfo.h"
#include "datamodel/processing/ProcessInfo.h"
#include "dsp/filters/LFO.h"
#include "dsp/runtime/CircularBuffer.h"
#include "dsp/runtime/CoreDSPFilter.h"
#include "dsp/runtime/FrameProcessor.h"

#include <array>
#include <vector>

namespace Orvel::Audio::DSP::Filters
{

// In place, unnormalised; `count` a power of two.
void FastWalshHadamardTransform(double* values, int count);

struct CFDNReverbState
{
    struct CTap
    {
        std::int32_t delay = 0;
        Core::TCircularBuffer<double> ring;
        double gain = 0.0;
    };
    struct CLineParams
    {
        double gain = 1.0;
        double delay = 0.0;
    };
    struct CFirstOrder
    {
        double b0 = 0.0, b1 = 0.0, a1 = 0.0;
    };
    struct CInputLine
    {
        Core::TCircularBuffer<double> ring;
        double previous = 0.0;
        double current = 0.0;
    };

    CFDNReverbState();

    // 2^lineExponent lines, `taps` taps, `channels` input lines (allocates).
    void Configure(int lineExponent, int taps, int channels);
    // Ring capacities in samples, rounded up to powers of two (allocates).
    void SetCapacities(int inputLine, int tap, int networkLine);
    // The first `count` lines are processed (the others stay allocated).
    void SetLineCount(int count);
    int GetLineCount() const { return m_lineCount; }
    // Lines with storage (2^lineExponent) and the ring capacity of each.
    int GetAllocatedLineCount() const { return m_allocatedLines; }
    int GetLineCapacity() const { return m_lineMask + 1; }
    // Takes over `lineParams`; call after changing them.
    void CommitLineParams();
    // `frame` holds one value per channel (input lines); replaced by the output.
    void ProcessFrame(double* frame);
    // `count` frames one after the other, `frameSize` (at least the channel
    // count) slots each; the same as ProcessFrame on each in turn.
    void ProcessFrames(double* frames, int count, int frameSize);
    void Clear();
    // Replaces cut-filter states below kTinyLoopValue (inaudible) by 0, so
    // that a decaying tail does not run on subnormal numbers. The caller
    // does this once per block; ProcessFrame does not.
    void FlushTinyState();
    // With `wide`, networks of 4, 8, 16 or 32 lines run four lines per
    // vector when the processor has AVX2, and runs of frames for 1, 2 or 4
    // channels go line by line through whole runs, eight frames or eight
    // lines per vector. Answers whether that is in use. Every form computes
    // the same values (the wet sums of the four-line form add in another
    // order).
    bool UseWideVectors(bool wide);

    std::int32_t preDelayWhole = 0;
    double preDelayFraction = 0.0;
    std::vector<CTap> taps;
    double inputGain = 0.25;
    std::vector<CLineParams> lineParams;
    bool highCutEnabled = false;
    CFirstOrder highCut;
    bool lowCutEnabled = false;
    CFirstOrder lowCut;
    double modulationDepth = 0.1;
    Algorithm::CLFO lfo{256};
    std::int32_t alternateFlag = 1;
    double dryGain = 0.0;
    double wetGain = 0.0;
    std::vector<CInputLine> inputLines;
    // The line outputs of the current frame before mixing, floats of the
    // loop (kept by the frame-by-frame forms; runs of frames keep theirs to
    // themselves).
    std::vector<double> lineOutputs;

    static constexpr int kMaxLines = 32;
    using CLineValues = std::array<double, kMaxLines>;
    using CLoopValues = std::array<float, kMaxLines>;
    // Values fed into a line below this magnitude (a float's exponent field
    // 0 or 1) are stored as 0, and so are cut-filter states at each
    // FlushTinyState: a decaying tail would otherwise run the loop's float
    // arithmetic on subnormal numbers.
    static constexpr float kTinyLoopValue = 0x1p-125f;
    // The cut filter's coefficients as the loop uses them.
    struct CLoopFirstOrder
    {
        float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f;
        explicit CLoopFirstOrder(const CFirstOrder& f)
            : b0(static_cast<float>(f.b0)), b1(static_cast<float>(f.b1)), a1(static_cast<float>(f.a1))
        {
        }
    };

private:
    // The network of one frame after the inputs: reads, wet outputs, mixing
    // and feedback (frame, channels, modulation).
    using NetworkKernel = void (CFDNReverbState::*)(double*, int, double);
    // A run of frames (frames, count, frame size).
    using RunKernel = void (CFDNReverbState::*)(double*, int, int);

    // The longest run of frames processed at once, and the multiple every
    // run is of.
    static constexpr int kRunFrames = 64;
    static constexpr int kRunStep = 8;
    // Every line's slot before its start mirrors its last position, and the
    // kRunFrames slots after its end mirror its first ones, so that the
    // values read at a delay, for one frame or a run, always lie side by
    // side, wrap or not.
    static constexpr std::size_t kMirroredAfter = kRunFrames;
    // Between two lines: the next line's mirror slot and this line's
    // mirrored ones, plus a few so that the lines' same positions do not all
    // fall into the same cache set.
    static constexpr std::size_t kLineGap = kMirroredAfter + 8;
    // Room before the first line (its mirror slot).
    static constexpr std::size_t kLineLead = 8;

    // Distance between the starts of two lines: the capacity, a power of
    // two, plus a gap so that the lines' same positions do not all fall into
    // the same cache set.
    std::size_t LineStride() const { return static_cast<std::size_t>(GetLineCapacity()) + kLineGap; }
    void ProcessInputs(const double* frame);
    double NextModulation() { return static_cast<double>(lfo.Next()) * modulationDepth; }
    void ProcessNetworkWide(double* frame, int channels, double modulation);
    template <int Groups, bool HighCut, bool LowCut>
    void RunNetworkGroups(const double* pattern, double modulation, double* sums);
    // Whether a run of `frames` frames may go at once: every line is longer
    // than the run (so no read needs a value the run writes) and shorter
    // than the ring less the run, at any modulation up to `modulationBound`.
    bool RunFits(int frames, double modulationBound) const;
    double ModulationBound() const;
    // The input side of a run (as ProcessInputs frame after frame): channel
    // k's pre-delayed inputs go to pre[k * kRunFrames + t].
    void ProcessInputRun(const double* frames, int count, int frameSize, double* pre);
    void ProcessRunWide(double* frames, int count, int frameSize);
    template <int Groups, bool HighCut, bool LowCut>
    void RunLineGroups(double* frames, int count, int frameSize);
    void ProcessNetworkLines(double* frame, int channels, double modulation);
    void ReadLines(double modulation);
    template <bool HighCut, bool LowCut>
    void FeedLines(const CLoopValues& mixed);
    // After writing `position` of the rings.
    void MirrorPosition(int position);
    // Every mirrored slot of every line.
    void MirrorLineEnds();

    int m_lineCount = 0;
    int m_allocatedLines = 0;
    // All network lines in one allocation (line l at kLineLead + l * LineStride()) with
    // one shared write position, since every line advances once per frame:
    // one index and one mask serve all lines. The lines hold floats (the
    // network computes in doubles): half the memory each frame walks through.
    std::vector<float> m_lineStorage;
    int m_lineMask = -1;
    int m_linePosition = 0;
    // The vector form, when the processor has it and it is wanted; else null.
    NetworkKernel m_kernel = nullptr;
    RunKernel m_runKernel = nullptr;
    // Per-line values (delays, gains, channel input, filter states) as
    // separate arrays so that the per-line work runs on whole vectors.
    alignas(64) CLineValues m_delays{};
    alignas(64) CLoopValues m_gains{};
    alignas(64) CLoopValues m_lineInputs{};
    alignas(64) CLoopValues m_lowCutX{};
    alignas(64) CLoopValues m_lowCutY{};
    alignas(64) CLoopValues m_highCutX{};
    alignas(64) CLoopValues m_highCutY{};
    alignas(64) std::array<std::int32_t, kMaxLines> m_lineStarts{};
};

class CSimpleFDNReverb final : public CBaseCoreDSPFilter
{
public:
    static constexpr int kParamCount = 9;

    explicit CSimpleFDNReverb(int channels);
    CSimpleFDNReverb(const CSimpleFDNReverb& other) = default;
    CSimpleFDNReverb& operator=(const CSimpleFDNReverb&) = delete;
    ~CSimpleFDNReverb() override = default;

    IFilter* Clone() const override;
    const IConstFilterProductInfo& GetProductInfo() const override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }

    // Sets value set `order` (0: the values; 1, 2: per-sample differences)
    // from 9 parameter values; other counts change nothing.
    void SetValueSet(const Core::IConstValueVector<double>& values, int order);
    void UpdateCoefficients();
    void StepValues(int order);

    const CFDNReverbState& GetState() const { return m_state; }
    bool GetSpillover() const { return m_spillover; }

    // Frame-processor callbacks (audio thread).
    void ProcessFrame(double* frame) { m_state.ProcessFrame(frame); }
    void ProcessFrames(double* frames, int count, int frameSize)
    {
        m_state.ProcessFrames(frames, count, frameSize);
    }
    void SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders);
    void AdvanceVariations();
    void UpdateControlValues();

protected:
    void OnInputParamsChanged(const Core::IConstValueVector<double>& values) override;
    void OnIOConfigurationChanged(const CFilterInitConfig& config, bool changed) override;
    void OnResetState() override;
    void ProcessBlock(CAudioBlock& block) override;

private:
    static constexpr int kMaxRampOrders = 2;
    struct CValueSet
    {
        double density = 0.0;
        double preDelay = 0.0;
        double length = 0.0;
        double reflectivity = 0.0;
        double lowCutAngle = 0.0;
        double highCutAngle = 0.0;
        double dry = 0.0;
        double wet = 0.0;
    };

    void ApplyParameters(const Core::IConstValueVector<double>& values);

    TFrameProcessor<double> m_frames;
    CProcessInfo m_processInfo;
    CValueSet m_sets[1 + kMaxRampOrders];
    int m_rampOrders = 0;
    double m_angleFactor = 1.0;
    CFDNReverbState m_state;
    bool m_spillover = false;
    // The last parameter values, so that a new configuration can set the
    // network up for its own sample rate at once.
    double m_lastValues[kParamCount] = {};
};

} // namespace Orvel::Audio::DSP::Filters
