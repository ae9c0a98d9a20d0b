#include "dsp/distortion/HalfBandFilter.h"

#include <algorithm>

#include "dsp/FlushTiny.h"

namespace Orvel::Audio::DSP::Algorithm
{

namespace
{

// Per order 1 to 6: chain A's then chain B's coefficients (order values each).
struct SDesignRow
{
    double chainA[CHalfBandFilter::kMaxOrder];
    double chainB[CHalfBandFilter::kMaxOrder];
};

// Stop bands of about 36, 70, 80, 106, 103 and 160 dB.
constexpr SDesignRow kDecimationDesign[CHalfBandFilter::kMaxOrder] = {
    {{0.23647102099689224}, {0.7145421497126001}},
    {{0.07986642623635751, 0.5453536510711322}, {0.28382934487410993, 0.8344118914807379}},
    {{0.06029739095712437, 0.4125907203610563, 0.7727156537429234},
     {0.21597144456092948, 0.6043586264658363, 0.9238861386532906}},
    {{0.03583278843106211, 0.2720401433964576, 0.5720571972357003, 0.827124761997324},
     {0.1340901419430669, 0.4243248712718685, 0.7062921421386394, 0.9415030941737551}},
    {{0.02366831419883467, 0.18989476227180174, 0.43157318062118555, 0.6632020224193995, 0.860015542499582},
     {0.09056555904993387, 0.3078575723749043, 0.5516782402507934, 0.7652146863779808, 0.9524772837866754}},
    {{0.01677466677723562, 0.13902148819717805, 0.3325011117394731, 0.53766105314488, 0.7214184024215805,
      0.8821858402078155},
     {0.06501319274445962, 0.23094129990840923, 0.4364942348420355, 0.6329609551399348, 0.8037808679411123,
      0.9599687404800694}},
};

// Transition width 0.01: stop bands of about 16, 34, 51, 69, 87 and 105 dB.
constexpr SDesignRow kOversamplingDesign[CHalfBandFilter::kMaxOrder] = {
    {{0.5610986978791948}, {0.9315419599631839}},
    {{0.24212639630263103, 0.8590884928249939}, {0.6287709476720638, 0.9651235475338472}},
    {{0.1271414136264853, 0.6528245886369117, 0.9176942834328115},
     {0.40056789819445626, 0.8204163891923343, 0.9763114515836773}},
    {{0.07711507983241622, 0.4820706250610472, 0.7968204713315797, 0.9412514277740471},
     {0.26596852652109476, 0.6651041532634956, 0.8841015085506159, 0.9820054141886075}},
    {{0.051457617441190984, 0.35978656070567017, 0.6725475931034693, 0.8590884928249939, 0.9540209867860787},
     {0.18621906251989334, 0.529951372847964, 0.7810257527489514, 0.9141815687605308, 0.985475023014907}},
    {{0.036681502163648017, 0.27463175937945417, 0.5610986978791948, 0.7697418338632266, 0.8922608180038789,
      0.962094548378084},
     {0.13654762463195777, 0.42313861743656644, 0.6775400499741616, 0.839889624849638, 0.9315419599631839,
      0.9878163707328971}},
};

constexpr int kFallbackOrder = 4;

} // namespace

// CHalfBandFilter --------------------------------------------------------------------

CHalfBandFilter::CHalfBandFilter() : m_states(1) {}

void CHalfBandFilter::Configure(int order, EDesign design)
{
    if (order < 1 || order > kMaxOrder)
        order = kFallbackOrder;
    const SDesignRow& row =
        (design == EDesign::Oversampling ? kOversamplingDesign : kDecimationDesign)[order - 1];
    std::copy(row.chainA, row.chainA + kMaxOrder, m_chainA);
    std::copy(row.chainB, row.chainB + kMaxOrder, m_chainB);
    m_order = order;
    m_design = design;
}

void CHalfBandFilter::SetChannelCount(int channels)
{
    m_states.resize(static_cast<std::size_t>(std::max(channels, 0)));
}

void CHalfBandFilter::ClearState()
{
    std::fill(m_states.begin(), m_states.end(), SChannelState{});
}

double CHalfBandFilter::RunChain(const double* coefficients, int order, SSectionState* states, double x)
{
    for (int i = 0; i < order; ++i)
    {
        SSectionState& s = states[i];
        const double y = FlushTiny(coefficients[i] * (x - s.y2) + s.x2);
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        x = y;
    }
    return x;
}

double CHalfBandFilter::Step(int channel, double x)
{
    SChannelState& state = m_states[static_cast<std::size_t>(channel)];
    const double out = FlushTiny(m_gain * (RunChain(m_chainA, m_order, state.chainA, x) + state.delayed));
    state.delayed = RunChain(m_chainB, m_order, state.chainB, x);
    return out;
}

double CHalfBandFilter::RunPhase(const double* coefficients, int order, SSectionState* states, double x)
{
    for (int i = 0; i < order; ++i)
    {
        SSectionState& s = states[i];
        const double y = FlushTiny(coefficients[i] * (x - s.y2) + s.x2);
        s.x2 = x;
        s.y2 = y;
        x = y;
    }
    return x;
}

double CHalfBandFilter::Decimate(int channel, double u0, double u1)
{
    // At the high rate chain A's output is used for even samples only and
    // chain B's (delayed by one) for odd ones; each chain's sections see
    // their inputs two samples apart, so the other phase of each chain is
    // never read and is not computed.
    SChannelState& state = m_states[static_cast<std::size_t>(channel)];
    const double out = FlushTiny(m_gain * (RunPhase(m_chainA, m_order, state.chainA, u0) + state.delayed));
    state.delayed = RunPhase(m_chainB, m_order, state.chainB, u1);
    return out;
}

void CHalfBandFilter::Interpolate(int channel, double v, double& u0, double& u1)
{
    // The inserted zeros run through the odd phase of both chains, whose
    // histories therefore stay 0: u0 is chain A's answer to v, u1 chain B's
    // (the delayed output), and the delayed output after the zero is 0.
    SChannelState& state = m_states[static_cast<std::size_t>(channel)];
    u0 = FlushTiny(m_gain * RunPhase(m_chainA, m_order, state.chainA, v));
    u1 = FlushTiny(m_gain * RunPhase(m_chainB, m_order, state.chainB, v));
}

namespace
{

// Two lanes, chain A's value beside chain B's: both chains run the same
// section steps, so one vector operation serves both, each lane with the
// operations and rounding of the scalar step.
using TLanes = double __attribute__((vector_size(16)));
using TLaneBits = long long __attribute__((vector_size(16)));

// FlushTinyRecursive on both lanes: +0.0 in a lane whose exponent field is 0
// or 1 (|v| < 2^-1021), the value otherwise (NaN included). Tiny values are
// rare, so the test is a branch off the recursion's dependency chain.
inline TLanes FlushTinyLanes(TLanes v)
{
    // Vector casts keep the bits (no conversion).
    const TLaneBits bits = (TLaneBits)v;
    const TLaneBits tiny = (bits & 0x7fffffffffffffffLL) < 0x0020000000000000LL;
    if ((tiny[0] | tiny[1]) != 0) [[unlikely]]
        return (TLanes)(bits & ~tiny);
    return v;
}

// The histories of one or two channels' chains in locals for a run: per
// channel and section, x2 and y2 of chain A in lane 0 and of chain B in lane 1.
template <int Order, int N>
struct TRunHistories
{
    TLanes coefficients[Order];
    TLanes x[N][Order];
    TLanes y[N][Order];

    template <class State>
    void Load(const double* chainA, const double* chainB, State* const* states)
    {
        for (int i = 0; i < Order; ++i)
            coefficients[i] = TLanes{chainA[i], chainB[i]};
        for (int c = 0; c < N; ++c)
            for (int i = 0; i < Order; ++i)
            {
                x[c][i] = TLanes{states[c]->chainA[i].x2, states[c]->chainB[i].x2};
                y[c][i] = TLanes{states[c]->chainA[i].y2, states[c]->chainB[i].y2};
            }
    }

    template <class State>
    void Store(State* const* states) const
    {
        for (int c = 0; c < N; ++c)
            for (int i = 0; i < Order; ++i)
            {
                states[c]->chainA[i].x2 = x[c][i][0];
                states[c]->chainB[i].x2 = x[c][i][1];
                states[c]->chainA[i].y2 = y[c][i][0];
                states[c]->chainB[i].y2 = y[c][i][1];
            }
    }

    // Chain A on lane 0 and chain B on lane 1 of channel c, as RunPhase does.
    TLanes Run(int c, TLanes w)
    {
        for (int i = 0; i < Order; ++i)
        {
            const TLanes out = FlushTinyLanes(coefficients[i] * (w - y[c][i]) + x[c][i]);
            x[c][i] = w;
            y[c][i] = out;
            w = out;
        }
        return w;
    }
};

} // namespace

template <int Order, int N>
void CHalfBandFilter::DecimateFixed(SChannelState* const* states, const double* const* in, double* const* out,
                                    int count) const
{
    TRunHistories<Order, N> h;
    h.Load(m_chainA, m_chainB, states);
    double delayed[N];
    for (int c = 0; c < N; ++c)
        delayed[c] = states[c]->delayed;
    const double gain = m_gain;
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < N; ++c)
        {
            const TLanes w = h.Run(c, TLanes{in[c][2 * k], in[c][2 * k + 1]});
            out[c][k] = FlushTiny(gain * (w[0] + delayed[c]));
            delayed[c] = w[1];
        }
    h.Store(states);
    for (int c = 0; c < N; ++c)
        states[c]->delayed = delayed[c];
}

template <int Order, int N>
void CHalfBandFilter::InterpolateFixed(SChannelState* const* states, const double* const* in,
                                       double* const* out, int count) const
{
    TRunHistories<Order, N> h;
    h.Load(m_chainA, m_chainB, states);
    const double gain = m_gain;
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < N; ++c)
        {
            const TLanes w = h.Run(c, TLanes{in[c][k], in[c][k]});
            out[c][2 * k] = FlushTiny(gain * w[0]);
            out[c][2 * k + 1] = FlushTiny(gain * w[1]);
        }
    h.Store(states);
}

template <int N>
void CHalfBandFilter::DecimateRuns(SChannelState* const* states, const double* const* in, double* const* out,
                                   int count) const
{
    switch (m_order)
    {
    case 1:
        return DecimateFixed<1, N>(states, in, out, count);
    case 2:
        return DecimateFixed<2, N>(states, in, out, count);
    case 3:
        return DecimateFixed<3, N>(states, in, out, count);
    case 4:
        return DecimateFixed<4, N>(states, in, out, count);
    case 5:
        return DecimateFixed<5, N>(states, in, out, count);
    default:
        return DecimateFixed<6, N>(states, in, out, count);
    }
}

template <int N>
void CHalfBandFilter::InterpolateRuns(SChannelState* const* states, const double* const* in,
                                      double* const* out, int count) const
{
    switch (m_order)
    {
    case 1:
        return InterpolateFixed<1, N>(states, in, out, count);
    case 2:
        return InterpolateFixed<2, N>(states, in, out, count);
    case 3:
        return InterpolateFixed<3, N>(states, in, out, count);
    case 4:
        return InterpolateFixed<4, N>(states, in, out, count);
    case 5:
        return InterpolateFixed<5, N>(states, in, out, count);
    default:
        return InterpolateFixed<6, N>(states, in, out, count);
    }
}

void CHalfBandFilter::DecimateRun(int channel, const double* in, double* out, int count)
{
    SChannelState* states[1] = {&m_states[static_cast<std::size_t>(channel)]};
    DecimateRuns<1>(states, &in, &out, count);
}

void CHalfBandFilter::InterpolateRun(int channel, const double* in, double* out, int count)
{
    SChannelState* states[1] = {&m_states[static_cast<std::size_t>(channel)]};
    InterpolateRuns<1>(states, &in, &out, count);
}

void CHalfBandFilter::DecimateRunPair(const int* channels, const double* const* in, double* const* out,
                                      int count)
{
    SChannelState* states[2] = {&m_states[static_cast<std::size_t>(channels[0])],
                                &m_states[static_cast<std::size_t>(channels[1])]};
    DecimateRuns<2>(states, in, out, count);
}

void CHalfBandFilter::InterpolateRunPair(const int* channels, const double* const* in, double* const* out,
                                         int count)
{
    SChannelState* states[2] = {&m_states[static_cast<std::size_t>(channels[0])],
                                &m_states[static_cast<std::size_t>(channels[1])]};
    InterpolateRuns<2>(states, in, out, count);
}

// COversamplingChain -----------------------------------------------------------------

COversamplingChain::COversamplingChain(int channels)
{
    SetChannelCount(channels);
}

void COversamplingChain::SetChannelCount(int channels)
{
    for (CHalfBandStage& stage : m_stages)
        stage.SetChannelCount(channels);
}

void COversamplingChain::SetStageCount(int count)
{
    count = std::clamp(count, 0, kMaxStages);
    for (int i = m_stageCount; i < count; ++i)
        m_stages[i].ClearState();
    m_stageCount = count;
    for (int i = 0; i < count; ++i)
        m_stages[i].Configure(kOrder, CHalfBandFilter::EDesign::Oversampling);
}

void COversamplingChain::ClearState()
{
    for (CHalfBandStage& stage : m_stages)
        stage.ClearState();
}

} // namespace Orvel::Audio::DSP::Algorithm
