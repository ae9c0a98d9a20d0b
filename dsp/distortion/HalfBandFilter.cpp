#include "dsp/distortion/HalfBandFilter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dsp/runtime/CpuFeatures.h"
#include "dsp/runtime/FlushTiny.h"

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

// The runs keep each channel's chain A and chain B side by side in the lanes
// of one vector: both chains run the same section steps, so one vector
// operation serves both, each lane with the operations and rounding of the
// scalar step. Two lanes hold one channel; four (where the processor has
// AVX2) hold the two channels of a pair, A and B of the first then of the second.
using TLanes = double __attribute__((vector_size(16)));
using TQuad = double __attribute__((vector_size(32)));
// The lanes' bits: what comparing two vectors gives.
template <class V>
using TBits = decltype(V{} < V{});
using TLaneBits = TBits<TLanes>;
using TQuadBits = TBits<TQuad>;

template <class V>
constexpr int kLanes = static_cast<int>(sizeof(V) / sizeof(double));
// Channels per vector.
template <class V>
constexpr int kWidth = kLanes<V> / 2;

// The bound of IsTiny.
constexpr double kTiny = 0x1p-1021;

// Helpers of the runs are forced inline: the four-lane forms are only right
// inside the functions compiled for AVX2, and no call passes or returns a
// four-lane vector, so the warning about such calls' ABI does not apply (it
// is given where the templates are instantiated, at the end of this file).
#define ORVEL_LANES_INLINE [[gnu::always_inline]] inline
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <class V>
ORVEL_LANES_INLINE V Splat(double value)
{
    V v;
    for (int i = 0; i < kLanes<V>; ++i)
        v[i] = value;
    return v;
}

template <class V>
ORVEL_LANES_INLINE V Magnitude(const V& v)
{
    // Vector casts keep the bits (no conversion).
    return (V)((TBits<V>)v & 0x7fffffffffffffffLL);
}

// IsTiny per lane: all ones where the magnitude is below 2^-1021 (NaN is not).
template <class V>
ORVEL_LANES_INLINE TBits<V> TinyMask(const V& v)
{
    return Magnitude(v) < Splat<V>(kTiny);
}

ORVEL_LANES_INLINE bool AnyLane(TLaneBits mask)
{
#if defined(__SSE2__)
    return _mm_movemask_pd((__m128d)mask) != 0;
#else
    return (mask[0] | mask[1]) != 0;
#endif
}

ORVEL_LANES_INLINE bool AnyLane(const TQuadBits& mask)
{
    return AnyLane(__builtin_shufflevector(mask, mask, 0, 1) | __builtin_shufflevector(mask, mask, 2, 3));
}

// FlushTiny on every lane as a select, for values off the recursions.
template <class V>
ORVEL_LANES_INLINE V FlushTinySelect(const V& v)
{
    return (V)((TBits<V>)v & ~TinyMask(v));
}

// FlushTinyRecursive on every lane: tiny values are rare, so the test is a
// branch off the recursion's dependency chain.
template <class V>
ORVEL_LANES_INLINE V FlushTinyLanes(const V& v)
{
    const TBits<V> tiny = TinyMask(v);
    if (AnyLane(tiny)) [[unlikely]]
        return (V)((TBits<V>)v & ~tiny);
    return v;
}

// Channel j's two lanes of a vector, and a vector from each channel's two.
ORVEL_LANES_INLINE TLanes Piece(TLanes v, int)
{
    return v;
}

ORVEL_LANES_INLINE TLanes Piece(const TQuad& v, int j)
{
    return j == 0 ? __builtin_shufflevector(v, v, 0, 1) : __builtin_shufflevector(v, v, 2, 3);
}

ORVEL_LANES_INLINE void Join(TLanes& v, const TLanes* pieces)
{
    v = pieces[0];
}

ORVEL_LANES_INLINE void Join(TQuad& v, const TLanes* pieces)
{
    v = __builtin_shufflevector(pieces[0], pieces[1], 0, 1, 2, 3);
}

// Per channel, chain A's lane of `a` then of `b`, and chain B's lane of `a`
// then of `b` (with a and b the same: the lane in both).
ORVEL_LANES_INLINE TLanes ChainALanes(TLanes a, TLanes b)
{
    return __builtin_shufflevector(a, b, 0, 2);
}

ORVEL_LANES_INLINE TQuad ChainALanes(const TQuad& a, const TQuad& b)
{
    return __builtin_shufflevector(a, b, 0, 4, 2, 6);
}

ORVEL_LANES_INLINE TLanes ChainBLanes(TLanes a, TLanes b)
{
    return __builtin_shufflevector(a, b, 1, 3);
}

ORVEL_LANES_INLINE TQuad ChainBLanes(const TQuad& a, const TQuad& b)
{
    return __builtin_shufflevector(a, b, 1, 5, 3, 7);
}

ORVEL_LANES_INLINE TLanes LoadPiece(const double* p)
{
    TLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

ORVEL_LANES_INLINE void StorePiece(double* p, TLanes v)
{
    std::memcpy(p, &v, sizeof v);
}

// The polyphase recursions of a run in M vectors of V, lane 2 c of the
// vectors' lanes in order holding chain A of the run's channel c and lane
// 2 c + 1 chain B. The previous input of section i > 0 is the previous output
// of section i - 1, so beside the outputs only section 0's input is kept.
template <class V, int Order, int M>
struct TPhaseChains
{
    V coefficients[Order];
    V input[M];
    V output[M][Order];

    // Chain A of channel c for the even global lanes, chain B for the odd ones.
    template <class State>
    static auto& Chain(State* const* states, int lane)
    {
        State& state = *states[lane / 2];
        return lane % 2 == 0 ? state.chainA : state.chainB;
    }

    template <class State>
    void Load(const double* chainA, const double* chainB, State* const* states)
    {
        for (int i = 0; i < Order; ++i)
            for (int l = 0; l < kLanes<V>; ++l)
                coefficients[i][l] = (l % 2 == 0 ? chainA : chainB)[i];
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < kLanes<V>; ++l)
            {
                const auto& chain = Chain(states, m * kLanes<V> + l);
                input[m][l] = chain[0].x2;
                for (int i = 0; i < Order; ++i)
                    output[m][i][l] = chain[i].y2;
            }
    }

    template <class State>
    void Store(State* const* states) const
    {
        for (int m = 0; m < M; ++m)
            for (int l = 0; l < kLanes<V>; ++l)
            {
                auto& chain = Chain(states, m * kLanes<V> + l);
                for (int i = 0; i < Order; ++i)
                {
                    chain[i].x2 = i == 0 ? input[m][l] : output[m][i - 1][l];
                    chain[i].y2 = output[m][i][l];
                }
            }
    }

    // S samples, w[s][m] into vector m. Flushed, each section's output is
    // flushed as RunPhase does. Unflushed, the values are the flushed ones
    // unless a value is tiny (a flush changes nothing else): when any section's
    // output is tiny in any lane it returns false and keeps the state.
    template <int S, bool Flushed>
    ORVEL_LANES_INLINE bool Steps(const V (*w)[M], V (*result)[M])
    {
        V inputs[M];
        V outputs[M][Order];
        for (int m = 0; m < M; ++m)
        {
            inputs[m] = input[m];
            for (int i = 0; i < Order; ++i)
                outputs[m][i] = output[m][i];
        }
        V smallest = Splat<V>(kTiny);
        for (int s = 0; s < S; ++s)
            for (int m = 0; m < M; ++m)
            {
                V v = w[s][m];
                V previous = inputs[m];
                inputs[m] = v;
                for (int i = 0; i < Order; ++i)
                {
                    V out = coefficients[i] * (v - outputs[m][i]) + previous;
                    if constexpr (Flushed)
                        out = FlushTinyLanes(out);
                    else
                    {
                        // A NaN compares false and leaves `smallest` as it was: it is not tiny.
                        const V size = Magnitude(out);
                        smallest = size < smallest ? size : smallest;
                    }
                    previous = outputs[m][i];
                    outputs[m][i] = out;
                    v = out;
                }
                result[s][m] = v;
            }
        if (!Flushed && AnyLane(smallest < Splat<V>(kTiny))) [[unlikely]]
            return false;
        for (int m = 0; m < M; ++m)
        {
            input[m] = inputs[m];
            for (int i = 0; i < Order; ++i)
                output[m][i] = outputs[m][i];
        }
        return true;
    }
};

// Samples from k on, S at a time, until the unflushed steps meet a tiny
// value; returns the first sample not written.
template <int S, bool Flushed, class V, int Order, int M, class Io>
ORVEL_LANES_INLINE int RunSteps(TPhaseChains<V, Order, M>& chains, Io& io, int k, int count)
{
    V w[S][M];
    V r[S][M];
    for (; k + S <= count; k += S)
    {
        io.template Read<S>(k, w);
        if (!chains.template Steps<S, Flushed>(w, r)) [[unlikely]]
            break;
        // Written only now: decimation in place reads the inputs again when the test failed.
        io.template Write<S>(k, r);
    }
    return k;
}

// Samples k to count - 1 of a run: two at a time, then one at a time, while
// no value gets tiny, and from the first sample with a tiny value on, every
// section flushed (a tail decaying or silence stays tiny).
template <class V, int Order, int M, class Io>
ORVEL_LANES_INLINE void RunPhases(TPhaseChains<V, Order, M>& chains, Io& io, int k, int count)
{
    k = RunSteps<2, false>(chains, io, k, count);
    k = RunSteps<1, false>(chains, io, k, count);
    RunSteps<1, true>(chains, io, k, count);
}

// Channel c of a run in piece c % kWidth of vector c / kWidth.
template <class V, int M>
struct TDecimationIo
{
    static constexpr int kChannels = M * kWidth<V>;
    const double* in[kChannels];
    double* out[kChannels];
    V gain;
    // The previous sample's chain outputs: chain B's is the delayed output.
    V last[M];

    template <int S>
    ORVEL_LANES_INLINE void Read(int k, V (*w)[M]) const
    {
        for (int s = 0; s < S; ++s)
            for (int m = 0; m < M; ++m)
            {
                TLanes pieces[kWidth<V>];
                for (int j = 0; j < kWidth<V>; ++j)
                    pieces[j] = LoadPiece(in[m * kWidth<V> + j] + 2 * (k + s));
                Join(w[s][m], pieces);
            }
    }

    // Each output is chain A's plus chain B's of the sample before. Two
    // samples at once put the chain A lanes of both in one vector and the
    // chain B lanes they add in another, so each channel's two outputs are
    // computed and stored together.
    template <int S>
    ORVEL_LANES_INLINE void Write(int k, const V (*r)[M])
    {
        static_assert(S == 1 || S == 2);
        for (int m = 0; m < M; ++m)
        {
            if constexpr (S == 1)
            {
                const V values = FlushTinySelect(gain * (r[0][m] + ChainBLanes(last[m], last[m])));
                for (int j = 0; j < kWidth<V>; ++j)
                    out[m * kWidth<V> + j][k] = values[2 * j];
            }
            else
            {
                const V values =
                    FlushTinySelect(gain * (ChainALanes(r[0][m], r[1][m]) + ChainBLanes(last[m], r[0][m])));
                for (int j = 0; j < kWidth<V>; ++j)
                    StorePiece(out[m * kWidth<V> + j] + k, Piece(values, j));
            }
            last[m] = r[S - 1][m];
        }
    }
};

// With UnitGain the outputs are the chains' outputs, which the steps have
// flushed already: the gain's product and the flush would not change them.
template <class V, int M, bool UnitGain>
struct TInterpolationIo
{
    static constexpr int kChannels = M * kWidth<V>;
    const double* in[kChannels];
    double* out[kChannels];
    V gain;

    // Each channel's input in both its lanes. Two samples of a pair are
    // loaded together and spread to the lanes of each.
    template <int S>
    ORVEL_LANES_INLINE void Read(int k, V (*w)[M]) const
    {
        for (int m = 0; m < M; ++m)
        {
            TLanes pieces[kWidth<V>];
            if constexpr (S == 2 && kWidth<V> == 2)
            {
                for (int j = 0; j < kWidth<V>; ++j)
                    pieces[j] = LoadPiece(in[m * kWidth<V> + j] + k);
                V both;
                Join(both, pieces);
                w[0][m] = ChainALanes(both, both);
                w[1][m] = ChainBLanes(both, both);
            }
            else
                for (int s = 0; s < S; ++s)
                {
                    for (int j = 0; j < kWidth<V>; ++j)
                        pieces[j] = Splat<TLanes>(in[m * kWidth<V> + j][k + s]);
                    Join(w[s][m], pieces);
                }
        }
    }

    template <int S>
    ORVEL_LANES_INLINE void Write(int k, const V (*r)[M]) const
    {
        for (int s = 0; s < S; ++s)
            for (int m = 0; m < M; ++m)
            {
                V values = r[s][m];
                if constexpr (!UnitGain)
                    values = FlushTinySelect(gain * values);
                for (int j = 0; j < kWidth<V>; ++j)
                    StorePiece(out[m * kWidth<V> + j] + 2 * (k + s), Piece(values, j));
            }
    }
};

// Decimation of samples `first` to count - 1 of kWidth<V> M channels.
template <class V, int Order, int M, class State>
ORVEL_LANES_INLINE void DecimateLanes(const double* chainA, const double* chainB, double gain,
                                      State* const* states, const double* const* in, double* const* out,
                                      int first, int count)
{
    TPhaseChains<V, Order, M> chains;
    chains.Load(chainA, chainB, states);
    TDecimationIo<V, M> io;
    io.gain = Splat<V>(gain);
    for (int m = 0; m < M; ++m)
        io.last[m] = V{};
    for (int c = 0; c < io.kChannels; ++c)
    {
        io.in[c] = in[c];
        io.out[c] = out[c];
        io.last[c / kWidth<V>][2 * (c % kWidth<V>)+1] = states[c]->delayed;
    }
    RunPhases(chains, io, first, count);
    chains.Store(states);
    for (int c = 0; c < io.kChannels; ++c)
        states[c]->delayed = io.last[c / kWidth<V>][2 * (c % kWidth<V>)+1];
}

template <class V, int Order, int M, bool UnitGain, class State>
ORVEL_LANES_INLINE void InterpolateLanes(const double* chainA, const double* chainB, double gain,
                                         State* const* states, const double* const* in, double* const* out,
                                         int first, int count)
{
    TPhaseChains<V, Order, M> chains;
    chains.Load(chainA, chainB, states);
    TInterpolationIo<V, M, UnitGain> io;
    io.gain = Splat<V>(gain);
    for (int c = 0; c < io.kChannels; ++c)
    {
        io.in[c] = in[c];
        io.out[c] = out[c];
    }
    RunPhases(chains, io, first, count);
    chains.Store(states);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define ORVEL_HALF_BAND_AVX2 1

// A pair's four recursions in one vector. No FMA: contraction would change the bits.
template <int Order, class State>
__attribute__((target("avx2"))) void DecimatePairAvx2(const double* chainA, const double* chainB, double gain,
                                                      State* const* states, const double* const* in,
                                                      double* const* out, int first, int count)
{
    DecimateLanes<TQuad, Order, 1>(chainA, chainB, gain, states, in, out, first, count);
}

template <int Order, bool UnitGain, class State>
__attribute__((target("avx2"))) void
InterpolatePairAvx2(const double* chainA, const double* chainB, double gain, State* const* states,
                    const double* const* in, double* const* out, int first, int count)
{
    InterpolateLanes<TQuad, Order, 1, UnitGain>(chainA, chainB, gain, states, in, out, first, count);
}

#endif

// True when every section's previous input is the previous output of the
// section before it, as the steps leave them; a reconfigured order can leave
// a section whose history does not follow.
template <int Order, class State>
bool HistoriesFollow(const State& state)
{
    for (int i = 1; i < Order; ++i)
        if (std::bit_cast<std::uint64_t>(state.chainA[i].x2) !=
                std::bit_cast<std::uint64_t>(state.chainA[i - 1].y2) ||
            std::bit_cast<std::uint64_t>(state.chainB[i].x2) !=
                std::bit_cast<std::uint64_t>(state.chainB[i - 1].y2))
            return false;
    return true;
}

template <int Order, int N, class State>
bool AllHistoriesFollow(State* const* states)
{
    for (int c = 0; c < N; ++c)
        if (!HistoriesFollow<Order>(*states[c]))
            return false;
    return true;
}

// Runs of N channels from sample `first` on: a pair in four lanes where the
// processor has AVX2, otherwise each channel in two.
template <int Order, int N, class State>
void DecimateChannels(const double* chainA, const double* chainB, double gain, State* const* states,
                      const double* const* in, double* const* out, int first, int count)
{
#if defined(ORVEL_HALF_BAND_AVX2)
    if (N == 2 && ProcessorHasAvx2())
        return DecimatePairAvx2<Order>(chainA, chainB, gain, states, in, out, first, count);
#endif
    DecimateLanes<TLanes, Order, N>(chainA, chainB, gain, states, in, out, first, count);
}

template <int Order, int N, bool UnitGain, class State>
void InterpolateChannels(const double* chainA, const double* chainB, double gain, State* const* states,
                         const double* const* in, double* const* out, int first, int count)
{
#if defined(ORVEL_HALF_BAND_AVX2)
    if (N == 2 && ProcessorHasAvx2())
        return InterpolatePairAvx2<Order, UnitGain>(chainA, chainB, gain, states, in, out, first, count);
#endif
    InterpolateLanes<TLanes, Order, N, UnitGain>(chainA, chainB, gain, states, in, out, first, count);
}

} // namespace

template <int Order, int N>
void CHalfBandFilter::DecimateFixed(SChannelState* const* states, const double* const* in, double* const* out,
                                    int count) const
{
    if (count <= 0)
        return;
    int first = 0;
    if (!AllHistoriesFollow<Order, N>(states))
    {
        // One sample as Decimate steps it sets the histories in line.
        for (int c = 0; c < N; ++c)
        {
            SChannelState& state = *states[c];
            const double a = RunPhase(m_chainA, Order, state.chainA, in[c][0]);
            const double value = FlushTiny(m_gain * (a + state.delayed));
            state.delayed = RunPhase(m_chainB, Order, state.chainB, in[c][1]);
            out[c][0] = value;
        }
        first = 1;
    }
    DecimateChannels<Order, N>(m_chainA, m_chainB, m_gain, states, in, out, first, count);
}

template <int Order, int N>
void CHalfBandFilter::InterpolateFixed(SChannelState* const* states, const double* const* in,
                                       double* const* out, int count) const
{
    if (count <= 0)
        return;
    int first = 0;
    if (!AllHistoriesFollow<Order, N>(states))
    {
        // One sample as Interpolate steps it sets the histories in line.
        for (int c = 0; c < N; ++c)
        {
            SChannelState& state = *states[c];
            out[c][0] = FlushTiny(m_gain * RunPhase(m_chainA, Order, state.chainA, in[c][0]));
            out[c][1] = FlushTiny(m_gain * RunPhase(m_chainB, Order, state.chainB, in[c][0]));
        }
        first = 1;
    }
    if (m_gain == 1.0)
        InterpolateChannels<Order, N, true>(m_chainA, m_chainB, m_gain, states, in, out, first, count);
    else
        InterpolateChannels<Order, N, false>(m_chainA, m_chainB, m_gain, states, in, out, first, count);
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
