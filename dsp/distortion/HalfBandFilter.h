#pragma once

// Polyphase IIR half-band low-pass filters for changing the sample rate by 2.
//
// A filter is two chains of second-order all-pass sections, each section
// (a + z^-2) / (1 + a z^-2); run at the high rate it is
// H(z) = gain (A(z) + z^-1 B(z)), a low-pass whose pass band ends just below a
// quarter of the high rate and whose stop band starts just above it. The gain
// is 0.5 for a filter that averages (unity pass band) and 1.0 for one that
// follows zero insertion (it restores the energy of the inserted zeros).
//
// Two sets of designs (elliptic half-band filters, the coefficients of one
// filter alternating between the chains when sorted):
// - the decimation design, orders 1 to 6 (transition width 0.1 of the high
//   rate for orders 1 and 2, 0.05 above), used by the sample-rate reducer;
// - the oversampling design, orders 1 to 6 with a transition width of 0.01,
//   so that the pass band of a 2x stage reaches 96 % of the low rate's Nyquist
//   frequency; the distortion core uses order 3 (about 51 dB of stop band).
// An order outside 1 to 6 configures order 4 of the same design.
//
// COversamplingChain nests up to four 2x stages around an inner operation.
//
// Configuring and setting channel counts allocate; the per-sample steps
// allocate nothing and take no lock (audio thread).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Orvel::Audio::DSP::Algorithm
{

class CHalfBandFilter
{
public:
    static constexpr int kMaxOrder = 6;
    enum class EDesign : std::uint8_t
    {
        Decimation = 0,
        Oversampling = 1,
    };

    // Room for 6 zero coefficients per chain (unconfigured), gain 0.5, the
    // decimation design, one cleared channel state.
    CHalfBandFilter();

    // Takes the coefficients of (order, design); an order outside 1 to 6
    // takes order 4. Channel states and the gain are not changed.
    void Configure(int order, EDesign design);
    // Sections per chain.
    int GetOrder() const { return m_order; }
    EDesign GetDesign() const { return m_design; }
    // GetOrder() coefficients each.
    const double* GetChainA() const { return m_chainA; }
    const double* GetChainB() const { return m_chainB; }

    double GetGain() const { return m_gain; }
    void SetGain(double gain) { m_gain = gain; }

    // Kept states keep their values, added ones start cleared (allocates).
    void SetChannelCount(int channels);
    int GetChannelCount() const { return static_cast<int>(m_states.size()); }
    // Every section history and delayed output of every channel to 0.
    void ClearState();

    // A filter serves one of the three uses below for its whole life (until
    // ClearState): the two polyphase steps keep only the histories their use
    // reads, so they cost half of two full-rate steps and give the same values.

    // One high-rate sample through the filter.
    double Step(int channel, double x);
    // Two high-rate samples to one low-rate sample: the filter's output for
    // u0, the samples after it (u1, u0 of the next pair...) feeding the
    // filter as Step would.
    double Decimate(int channel, double u0, double u1);
    // One low-rate sample to two high-rate samples by zero insertion: the
    // values Step gives for v and then 0.
    void Interpolate(int channel, double v, double& u0, double& u1);

    // Decimate over a run: `count` low-rate samples into `out` from the 2
    // count high-rate samples of `in`. Interpolate over a run: 2 count
    // high-rate samples into `out` from the `count` of `in`. The same values
    // as the per-sample steps, with the histories in locals for the run.
    void DecimateRun(int channel, const double* in, double* out, int count);
    void InterpolateRun(int channel, const double* in, double* out, int count);
    // The same for two different channels at once, `channels[i]` from
    // `in[i]` to `out[i]`: the two recursions interleave, so each waits less
    // on its own previous result.
    void DecimateRunPair(const int* channels, const double* const* in, double* const* out, int count);
    void InterpolateRunPair(const int* channels, const double* const* in, double* const* out, int count);

private:
    struct SSectionState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };
    struct SChannelState
    {
        SSectionState chainA[kMaxOrder];
        SSectionState chainB[kMaxOrder];
        // Chain B's output one high-rate sample ago.
        double delayed = 0.0;
    };

    static double RunChain(const double* coefficients, int order, SSectionState* states, double x);
    // A chain on every second high-rate sample only: each section's history
    // two samples back is the previous sample of the same phase.
    static double RunPhase(const double* coefficients, int order, SSectionState* states, double x);
    // Runs of N channels (1 or 2) with the order fixed at compile time.
    template <int N>
    void DecimateRuns(SChannelState* const* states, const double* const* in, double* const* out,
                      int count) const;
    template <int N>
    void InterpolateRuns(SChannelState* const* states, const double* const* in, double* const* out,
                         int count) const;
    template <int Order, int N>
    void DecimateFixed(SChannelState* const* states, const double* const* in, double* const* out,
                       int count) const;
    template <int Order, int N>
    void InterpolateFixed(SChannelState* const* states, const double* const* in, double* const* out,
                          int count) const;

    double m_chainA[kMaxOrder] = {};
    double m_chainB[kMaxOrder] = {};
    int m_order = kMaxOrder;
    double m_gain = 0.5;
    EDesign m_design = EDesign::Decimation;
    std::vector<SChannelState> m_states;
};

// One 2x stage: an interpolating filter (gain 1.0) and a decimating one (0.5).
struct CHalfBandStage
{
    CHalfBandStage() { up.SetGain(1.0); }

    void Configure(int order, CHalfBandFilter::EDesign design)
    {
        up.Configure(order, design);
        down.Configure(order, design);
    }
    void SetChannelCount(int channels)
    {
        up.SetChannelCount(channels);
        down.SetChannelCount(channels);
    }
    void ClearState()
    {
        up.ClearState();
        down.ClearState();
    }

    CHalfBandFilter up;
    CHalfBandFilter down;
};

// Runs an inner operation at 2^k times the sample rate (k = 0 to 4 stages in
// use). Stage k - 1 is the outermost; stage 0 runs at the highest rate. The
// inner operation sees 2^k samples per input sample, in time order.
class COversamplingChain
{
public:
    static constexpr int kMaxStages = 4;
    // The design every stage uses.
    static constexpr int kOrder = 3;

    // All four stages get `channels` cleared states; none is in use.
    explicit COversamplingChain(int channels = 1);

    // Allocates: every stage (in use or not) keeps a state per channel.
    void SetChannelCount(int channels);
    int GetChannelCount() const { return m_stages[0].up.GetChannelCount(); }
    // Clamped to 0 to 4. Stages that come into use start cleared; every stage
    // in use takes the oversampling design of order 3. Allocates nothing.
    void SetStageCount(int count);
    int GetStageCount() const { return m_stageCount; }
    void ClearState();
    const CHalfBandStage& GetStage(int index) const { return m_stages[index]; }

    // One sample of `channel` through the stages in use around `inner`
    // (callable as double(double)); with no stage in use, inner(x) alone.
    template <class F>
    double Process(int channel, double x, F&& inner)
    {
        return Run(m_stageCount, channel, x, inner);
    }

    // Longest run ProcessRun takes at once.
    static constexpr int kMaxRun = 64;

    // `count` samples (up to kMaxRun) of `channel` from `in` to `out` (which
    // may be `in`): the values Process gives sample by sample, with each
    // stage's filters run over the whole run. `inner` is callable as
    // double(double value, int sample), `sample` the index in the run of the
    // input sample the oversampled value belongs to.
    template <class F>
    void ProcessRun(int channel, const double* in, double* out, int count, F&& inner)
    {
        RunChannels<1>(&channel, &in, &out, count, inner);
    }
    // ProcessRun for two different channels at once, `channels[i]` from
    // `in[i]` to `out[i]`, with the same inner operation.
    template <class F>
    void ProcessRunPair(const int* channels, const double* const* in, double* const* out, int count,
                        F&& inner)
    {
        RunChannels<2>(channels, in, out, count, inner);
    }
    // ProcessRun with an inner operation that takes the whole oversampled
    // run at once, callable as void(double* values, int count, int shift):
    // the values in time order, to be changed in place, value j belonging to
    // the input sample j >> shift. The same values as ProcessRun with an
    // inner operation that does the same to each value.
    template <class F>
    void ProcessWholeRun(int channel, const double* in, double* out, int count, F&& inner)
    {
        RunChannels<1, true>(&channel, &in, &out, count, inner);
    }
    template <class F>
    void ProcessWholeRunPair(const int* channels, const double* const* in, double* const* out, int count,
                             F&& inner)
    {
        RunChannels<2, true>(channels, in, out, count, inner);
    }

private:
    template <int N>
    void Interpolate(int stage, const int* channels, const double* const* in, double* const* out, int count)
    {
        if constexpr (N == 1)
            m_stages[stage].up.InterpolateRun(channels[0], in[0], out[0], count);
        else
            m_stages[stage].up.InterpolateRunPair(channels, in, out, count);
    }
    template <int N>
    void Decimate(int stage, const int* channels, const double* const* in, double* const* out, int count)
    {
        if constexpr (N == 1)
            m_stages[stage].down.DecimateRun(channels[0], in[0], out[0], count);
        else
            m_stages[stage].down.DecimateRunPair(channels, in, out, count);
    }

    // `inner` on the values of one channel's run at 2^shift times the rate.
    template <bool Whole, class F>
    static void RunInner(F& inner, double* values, int count, int shift)
    {
        if constexpr (Whole)
            inner(values, count, shift);
        else
            for (int j = 0; j < count; ++j)
                values[j] = inner(values[j], j >> shift);
    }

    template <int N, bool Whole = false, class F>
    void RunChannels(const int* channels, const double* const* in, double* const* out, int count, F& inner)
    {
        const int stages = m_stageCount;
        if (stages == 0)
        {
            for (int c = 0; c < N; ++c)
            {
                if (out[c] != in[c])
                    std::copy(in[c], in[c] + count, out[c]);
                RunInner<Whole>(inner, out[c], count, 0);
            }
            return;
        }
        // Up through the stages, outermost first, alternating between two buffers per channel.
        const double* source[N];
        double* target[N] = {};
        for (int c = 0; c < N; ++c)
            source[c] = in[c];
        int n = count;
        int buffer = 0;
        for (int s = stages - 1; s >= 0; --s)
        {
            for (int c = 0; c < N; ++c)
                target[c] = m_runs[c][buffer];
            Interpolate<N>(s, channels, source, target, n);
            for (int c = 0; c < N; ++c)
                source[c] = target[c];
            buffer ^= 1;
            n *= 2;
        }
        double* values[N];
        for (int c = 0; c < N; ++c)
        {
            values[c] = target[c];
            RunInner<Whole>(inner, values[c], n, stages);
        }
        // Down again, in place: each stage writes the first half of what it reads.
        for (int s = 0; s < stages - 1; ++s)
        {
            n /= 2;
            Decimate<N>(s, channels, values, values, n);
        }
        Decimate<N>(stages - 1, channels, values, out, n / 2);
    }

    template <class F>
    double Run(int stages, int channel, double x, F& inner)
    {
        if (stages == 0)
            return inner(x);
        CHalfBandStage& stage = m_stages[stages - 1];
        double u0 = 0.0;
        double u1 = 0.0;
        stage.up.Interpolate(channel, x, u0, u1);
        u0 = Run(stages - 1, channel, u0, inner);
        u1 = Run(stages - 1, channel, u1, inner);
        return stage.down.Decimate(channel, u0, u1);
    }

    CHalfBandStage m_stages[kMaxStages];
    int m_stageCount = 0;
    // Scratch of the runs: per channel of a pair, two buffers that hold a
    // run at every rate up to the highest.
    double m_runs[2][2][kMaxRun << kMaxStages] = {};
};

} // namespace Orvel::Audio::DSP::Algorithm
