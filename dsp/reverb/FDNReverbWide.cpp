// The reverb network's vector forms for processors with AVX2, chosen at run
// time (UseWideVectors): one frame four lines at a time, and runs of frames
// line by line. They compute the same values as the per-line form.

#include "dsp/reverb/FDNReverb.h"

#include "dsp/runtime/CpuFeatures.h"
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Orvel::Audio::DSP::Filters
{

#if defined(__x86_64__) && defined(__GNUC__)

// The network four lines at a time in vector registers, for processors
// with AVX2 (chosen at run time). The operations are those of the per-line
// form, in the same order and without fused multiply-adds, so both forms
// compute the same line values.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace
{

using V4i = std::int32_t __attribute__((vector_size(16), aligned(4), may_alias));
using V4l = std::int64_t __attribute__((vector_size(32), aligned(8), may_alias));

[[gnu::always_inline]] inline __m256d Load4(const double* p)
{
    return _mm256_loadu_pd(p);
}

[[gnu::always_inline]] inline void Store4(double* p, __m256d v)
{
    _mm256_storeu_pd(p, v);
}

// The pairs p[0], p[1] and q[0], q[1] of two lines.
[[gnu::always_inline]] inline __m128 LoadLinePairs(const float* p, const float* q)
{
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm_loadh_pi(low, reinterpret_cast<const __m64*>(q));
}

// The first two butterfly stages inside one group of four lanes: (x0 + x1,
// x0 - x1, x2 + x3, x2 - x3), then (y0 + y2, y1 + y3, y0 - y2, y1 - y3).
template <class V>
[[gnu::always_inline]] inline V GroupButterflies(V x)
{
    const V s1 = __builtin_shufflevector(x, x, 1, 0, 3, 2);
    const V y = __builtin_shufflevector(x + s1, s1 - x, 0, 5, 2, 7);
    const V s2 = __builtin_shufflevector(y, y, 2, 3, 0, 1);
    return __builtin_shufflevector(y + s2, s2 - y, 0, 1, 6, 7);
}

// Values of the loop (floats), four or eight lanes, and the operations the
// feedback needs on them.
template <int Lanes>
struct TLoopVector;

template <>
struct TLoopVector<4>
{
    using Type = __m128;
    static Type Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, Type v) { _mm_storeu_ps(p, v); }
    // Rows become columns: v[j] = (v0[j], v1[j], v2[j], v3[j]).
    static void Transpose(Type* v) { _MM_TRANSPOSE4_PS(v[0], v[1], v[2], v[3]); }
};

template <>
struct TLoopVector<8>
{
    using Type = __m256;
    static Type Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, Type v) { _mm256_storeu_ps(p, v); }
    static void Transpose(Type* v)
    {
        __m256 t[8];
        for (int i = 0; i < 8; i += 2)
        {
            t[i] = _mm256_unpacklo_ps(v[i], v[i + 1]);
            t[i + 1] = _mm256_unpackhi_ps(v[i], v[i + 1]);
        }
        __m256 u[8];
        for (int i = 0; i < 8; i += 4)
        {
            u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
            u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
            u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
            u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
        }
        for (int i = 0; i < 4; ++i)
        {
            v[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
            v[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
        }
    }
};

// 0 in every lane below the loop's tiny bound in magnitude (NaN kept), as
// the per-line form's flush.
template <class V>
[[gnu::always_inline]] inline V FlushTinyLanes(V v)
{
    using Bits = decltype(v < v);
    const V magnitude = reinterpret_cast<V>(reinterpret_cast<Bits>(v) & 0x7fffffff);
    return reinterpret_cast<V>(reinterpret_cast<Bits>(v) & ~(magnitude < CFDNReverbState::kTinyLoopValue));
}

// One first-order cut filter step in every lane.
template <class V>
[[gnu::always_inline]] inline V LoopFilterStep(const CFDNReverbState::CLoopFirstOrder& f, V x, V& xPrev,
                                               V& yPrev)
{
    const V y = f.b0 * x + f.b1 * xPrev + f.a1 * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
}

// In-place butterflies (a, b) -> (a + b, a - b) over `Count` vectors, for
// the spans 1, 2, ... below Count (in vector positions).
template <int Count, class V>
[[gnu::always_inline]] inline void Butterflies(V* v)
{
#pragma GCC unroll 4
    for (int span = 1; span < Count; span *= 2)
#pragma GCC unroll 8
        for (int i = 0; i < Count; ++i)
            if ((i & span) == 0)
            {
                const V a = v[i];
                const V b = v[i + span];
                v[i] = a + b;
                v[i + span] = a - b;
            }
}

// `count` values from `from` to `to` (not overlapping): a run's few values
// in vector moves. The empty statements keep the compiler from turning the
// loops into a library call per piece, which costs more than the moves.
[[gnu::always_inline]] inline void CopyValues(const double* from, int count, double* to)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        __m256d v = Load4(from + i);
        __asm__("" : "+x"(v));
        Store4(to + i, v);
    }
    for (; i < count; ++i)
    {
        double v = from[i];
        __asm__("" : "+x"(v));
        to[i] = v;
    }
}

// Calls body(t, index, length) for the pieces of ring positions start,
// start + 1, ..., start + count - 1 that lie side by side (at most two):
// frames t to t + length - 1 of a run map to ring[index] onwards.
template <class Body>
[[gnu::always_inline]] inline void ForRingPieces(int start, int count, int mask, Body body)
{
    for (int t = 0; t < count;)
    {
        const int index = (start + t) & mask;
        const int length = std::min(count - t, mask + 1 - index);
        body(t, index, length);
        t += length;
    }
}

// Calls body.template operator()<Groups, HighCut, LowCut>() for a network
// of 4, 8, 16 or 32 lines and the enabled cut filters; false for other counts.
template <class Body>
bool ForNetworkShape(int lines, bool highCut, bool lowCut, Body&& body)
{
    const auto withFilters = [&]<int Groups>()
    {
        if (highCut)
            lowCut ? body.template operator()<Groups, true, true>()
                   : body.template operator()<Groups, true, false>();
        else
            lowCut ? body.template operator()<Groups, false, true>()
                   : body.template operator()<Groups, false, false>();
    };
    switch (lines)
    {
    case 4:
        withFilters.template operator()<1>();
        return true;
    case 8:
        withFilters.template operator()<2>();
        return true;
    case 16:
        withFilters.template operator()<4>();
        return true;
    case 32:
        withFilters.template operator()<8>();
        return true;
    default:
        return false;
    }
}

[[gnu::always_inline]] inline __m128 FirstOrderStep(const CFDNReverbState::CLoopFirstOrder& f, __m128 x,
                                                    float* xPrev, float* yPrev)
{
    const __m128 y = f.b0 * x + f.b1 * _mm_loadu_ps(xPrev) + f.a1 * _mm_loadu_ps(yPrev);
    _mm_storeu_ps(xPrev, x);
    _mm_storeu_ps(yPrev, y);
    return y;
}

// Each line reads and writes one position further per frame and so enters
// a new cache line every 16 frames (floats); one group per frame asks for
// the lines two cache lines ahead, in turn, so that every line is covered.
constexpr int kPrefetchDistance = 32;
// Line values per cache line.
constexpr int kCacheLineValues = 16;

} // namespace

// `pattern`: the inputs of one group of four lines, the same in every group;
// null to take each line's own from the per-line array.
template <int Groups, bool HighCut, bool LowCut>
void CFDNReverbState::RunNetworkGroups(const double* pattern, double modulation, double* sums)
{
    // Locals: the ring stores could otherwise alias any member.
    float* const ring = m_lineStorage.data();
    const std::size_t stride = LineStride();
    const std::int32_t mask = m_lineMask;
    const std::int32_t position = m_linePosition;
    const std::int32_t write = (position + 1) & mask;
    const V4i positions = {position, position, position, position};
    const V4i masks = {mask, mask, mask, mask};
    const CLoopFirstOrder hc(highCut);
    const CLoopFirstOrder lc(lowCut);
    const double up = 1.0 + modulation;
    const double down = 1.0 - modulation;
    const int prefetchGroup = position & 7;
    alignas(16) std::int32_t readAt[4];

    __m256d factors[Groups];
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g)
    {
        // The usual flag 1 alternates inside every group.
        factors[g] = _mm256_setr_pd(up, down, up, down);
        if (alternateFlag != 1)
        {
            const V4i lines = V4i{0, 1, 2, 3} + 4 * g;
            const V4l flagged = __builtin_convertvector((lines & alternateFlag) != 0, V4l);
            factors[g] = flagged != 0 ? _mm256_set1_pd(down) : _mm256_set1_pd(up);
        }
    }

    // The loop's floats from the interpolation on.
    __m128 loop[Groups];
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g)
    {
        const __m256d delay = factors[g] * Load4(m_delays.data() + 4 * g);
        const V4i whole = __builtin_convertvector(delay, V4i);
        const __m256d fraction = delay - _mm256_cvtepi32_pd(reinterpret_cast<__m128i>(whole));
        const V4i starts = *reinterpret_cast<const V4i*>(m_lineStarts.data() + 4 * g);
        const V4i back = positions - whole;
        const V4i newer = (back & masks) + starts;
        // Each lane's pair (older, newer) in one load, then regrouped.
        const __m128 p01 = LoadLinePairs(ring + newer[0] - 1, ring + newer[1] - 1);
        const __m128 p23 = LoadLinePairs(ring + newer[2] - 1, ring + newer[3] - 1);
        const __m128 a = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 b = _mm_shuffle_ps(p01, p23, _MM_SHUFFLE(2, 0, 2, 0));
        loop[g] = a + (b - a) * _mm256_cvtpd_ps(fraction);
        if (g == prefetchGroup)
            *reinterpret_cast<V4i*>(readAt) = newer;
    }
    if (prefetchGroup < Groups)
        for (int lane = 0; lane < 4; ++lane)
        {
            __builtin_prefetch(ring + readAt[lane] + kPrefetchDistance);
            const std::size_t start =
                static_cast<std::uint32_t>(m_lineStarts[static_cast<std::size_t>(4 * prefetchGroup + lane)]);
            __builtin_prefetch(ring + start + static_cast<std::uint32_t>(write) + kPrefetchDistance, 1);
        }

    __m256d sum = _mm256_cvtps_pd(loop[0]);
#pragma GCC unroll 8
    for (int g = 1; g < Groups; ++g)
        sum += _mm256_cvtps_pd(loop[g]);
    Store4(sums, sum);
    if (pattern == nullptr)
    {
        double* const readOutputs = lineOutputs.data();
#pragma GCC unroll 8
        for (int g = 0; g < Groups; ++g)
            Store4(readOutputs + 4 * g, _mm256_cvtps_pd(loop[g]));
    }

#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g)
        loop[g] = GroupButterflies(loop[g]);
    Butterflies<Groups>(loop);

    const __m128 inputs = pattern != nullptr ? _mm256_cvtpd_ps(Load4(pattern)) : _mm_setzero_ps();
    float* line = ring + kLineLead + static_cast<std::uint32_t>(write);
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g, line += 4 * stride)
    {
        const int first = 4 * g;
        __m128 y = (pattern != nullptr ? inputs : _mm_loadu_ps(m_lineInputs.data() + first)) + loop[g];
        if constexpr (HighCut)
            y = FirstOrderStep(hc, y, m_highCutX.data() + first, m_highCutY.data() + first);
        if constexpr (LowCut)
            y = FirstOrderStep(lc, y, m_lowCutX.data() + first, m_lowCutY.data() + first);
        alignas(16) float feed[4];
        _mm_store_ps(feed, FlushTinyLanes(y * _mm_loadu_ps(m_gains.data() + first)));
        line[0] = feed[0];
        line[stride] = feed[1];
        line[2 * stride] = feed[2];
        line[3 * stride] = feed[3];
    }
    m_linePosition = write;
    MirrorPosition(write);
}

// Channel counts that divide 4 repeat their input pattern in every group of
// four lines and take their wet sums from the lanes; other counts go
// through the per-line arrays.
void CFDNReverbState::ProcessNetworkWide(double* frame, int channels, double modulation)
{
    alignas(32) double pattern[4];
    const double* groupInputs = pattern;
    const auto input = [this](int k) { return inputLines[static_cast<std::size_t>(k)].current; };
    switch (channels)
    {
    case 1:
        pattern[0] = pattern[1] = pattern[2] = pattern[3] = input(0);
        break;
    case 2:
        pattern[0] = pattern[2] = input(0);
        pattern[1] = pattern[3] = input(1);
        break;
    case 4:
        for (int k = 0; k < 4; ++k)
            pattern[k] = input(k);
        break;
    default:
        groupInputs = nullptr;
        for (int l = 0, k = 0; l < m_lineCount; ++l, k = k + 1 == channels ? 0 : k + 1)
            m_lineInputs[static_cast<std::size_t>(l)] = static_cast<float>(input(k));
        break;
    }

    alignas(32) double sums[4];
    const bool known = ForNetworkShape(m_lineCount, highCutEnabled, lowCutEnabled,
                                       [&]<int G, bool H, bool L>()
                                       { RunNetworkGroups<G, H, L>(groupInputs, modulation, sums); });
    if (!known)
        return;

    for (int k = 0; k < channels; ++k)
    {
        double wet = 0.0;
        if (groupInputs != nullptr)
            for (int lane = k; lane < 4; lane += channels)
                wet += sums[lane];
        else
            for (int l = k; l < m_lineCount; l += channels)
                wet += lineOutputs[static_cast<std::size_t>(l)];
        frame[k] = frame[k] * dryGain + wet * wetGain;
    }
}

// The input side of a run, one channel at a time. Each ring takes the
// run's values first and is read after: frame t's read lies its delay back
// from its own write, which no later write of the run reaches (RunFits
// checks the delays against the capacities).
void CFDNReverbState::ProcessInputRun(const double* frames, int count, int frameSize, double* pre)
{
    const auto write = [count](Core::TCircularBuffer<double>& ring, const double* values)
    {
        double* data = ring.GetData();
        const int start = ring.GetPosition() + 1;
        ForRingPieces(start, count, ring.GetMask(),
                      [&](int t, int index, int length) { CopyValues(values + t, length, data + index); });
        ring.SetPosition(start + count - 1);
    };
    // The ring positions frame t reads, `back` behind its own write.
    const auto firstRead = [count](const Core::TCircularBuffer<double>& ring, int back)
    { return ring.GetPosition() - count + 1 - back; };

    const std::size_t channels = inputLines.size();
    const std::size_t tapCount = taps.size();
    for (std::size_t k = 0; k < channels; ++k)
    {
        alignas(32) double x[kRunFrames];
        alignas(32) double in[kRunFrames];
        for (int t = 0; t < count; ++t)
        {
            x[t] = frames[t * frameSize + static_cast<int>(k)];
            in[t] = inputGain * x[t];
        }
        for (std::size_t j = k; j < tapCount; j += channels)
        {
            CTap& tap = taps[j];
            write(tap.ring, x);
            const double* data = tap.ring.GetData();
            const double gain = tap.gain;
            ForRingPieces(firstRead(tap.ring, tap.delay), count, tap.ring.GetMask(),
                          [&](int t, int index, int length)
                          {
                              for (int i = 0; i < length; ++i)
                                  in[t + i] += data[index + i] * gain;
                          });
        }
        CInputLine& input = inputLines[k];
        write(input.ring, in);
        alignas(32) double delayed[kRunFrames + 1];
        delayed[0] = input.previous;
        const double* data = input.ring.GetData();
        ForRingPieces(firstRead(input.ring, preDelayWhole), count, input.ring.GetMask(),
                      [&](int t, int index, int length)
                      { CopyValues(data + index, length, delayed + 1 + t); });
        double* channelPre = pre + k * kRunFrames;
        for (int t = 0; t < count; ++t)
        {
            const double w = delayed[t + 1];
            channelPre[t] = w + (delayed[t] - w) * preDelayFraction;
        }
        input.previous = delayed[count];
        input.current = channelPre[count - 1];
    }
}

// A run of frames (a multiple of kRunStep, at most kRunFrames) for 1, 2 or
// 4 channels. The run is shorter than every line, so no read needs a value
// the run writes: all reads come first, line by line along the run (the
// values of one line lie side by side), then the mixing across the lines
// for eight frames at a time, then the feedback, eight lines (four for a
// network of four) at a time along the run. The values and the order of
// every operation are those of frame after frame.
template <int Groups, bool HighCut, bool LowCut>
void CFDNReverbState::RunLineGroups(double* frames, int count, int frameSize)
{
    constexpr int lines = 4 * Groups;
    const int channels = static_cast<int>(inputLines.size());
    const int chunks = count / 4;

    // Inputs and modulation of every frame; each frame's pattern is the
    // input of eight lines in a row, the same for every group of eight
    // (channels is 1, 2 or 4).
    alignas(32) double ups[kRunFrames];
    alignas(32) double downs[kRunFrames];
    alignas(32) double pre[4 * kRunFrames];
    ProcessInputRun(frames, count, frameSize, pre);
    alignas(32) float inputs[4][kRunFrames];
    for (int k = 0; k < channels; ++k)
        for (int t = 0; t < count; t += 4)
            _mm_store_ps(inputs[k] + t, _mm256_cvtpd_ps(Load4(pre + k * kRunFrames + t)));
    // The modulation's phase is a chain of additions from frame to frame;
    // the patterns and the run's extreme modulations go in the same pass,
    // beside it.
    double lowest = 0.0;
    double highest = 0.0;
    alignas(32) float patterns[kRunFrames][8];
    for (int t = 0; t < count; ++t)
    {
        const double m = NextModulation();
        ups[t] = 1.0 + m;
        downs[t] = 1.0 - m;
        lowest = t == 0 ? m : std::min(lowest, m);
        highest = t == 0 ? m : std::max(highest, m);
        const __m256 first = _mm256_broadcast_ss(inputs[0] + t);
        __m256 pattern = first;
        if (channels == 2)
            pattern = _mm256_unpacklo_ps(first, _mm256_broadcast_ss(inputs[1] + t));
        else if (channels == 4)
            pattern = _mm256_setr_ps(inputs[0][t], inputs[1][t], inputs[2][t], inputs[3][t], inputs[0][t],
                                     inputs[1][t], inputs[2][t], inputs[3][t]);
        _mm256_store_ps(patterns[t], pattern);
    }

    // Reads: row l holds line l's output for every frame of the run, rounded
    // to the loop's floats.
    float* const ring = m_lineStorage.data();
    const std::int32_t mask = m_lineMask;
    const std::int32_t position = m_linePosition;
    const std::int32_t firstWrite = (position + 1) & mask;
    alignas(32) float rows[lines][kRunFrames];
    // The products of a line's delay grow with the factor, so its whole
    // delays are all equal through the run when those at the extreme
    // factors are.
    // The factors round 1 + m and 1 - m, which never reverses an order:
    // their extremes are those of the modulation m.
    const double upLow = 1.0 + lowest, upHigh = 1.0 + highest;
    const double downLow = 1.0 - highest, downHigh = 1.0 - lowest;
    for (int l = 0; l < lines; ++l)
    {
        const bool flagged = (l & alternateFlag) != 0;
        const double* factors = flagged ? downs : ups;
        const double delayValue = m_delays[static_cast<std::size_t>(l)];
        const __m256d delay = _mm256_set1_pd(delayValue);
        float* const line = ring + m_lineStarts[static_cast<std::size_t>(l)];
        float* const row = rows[l];
        const int wholeLow = static_cast<int>((flagged ? downLow : upLow) * delayValue);
        const int wholeHigh = static_cast<int>((flagged ? downHigh : upHigh) * delayValue);
        if (wholeLow == wholeHigh)
        {
            // Frame t reads `newest + t` (into the mirrored slots past the
            // end when the ring wraps).
            const __m256d whole = _mm256_set1_pd(wholeLow);
            const float* newest = line + ((position - wholeLow) & mask);
            for (int t = 0; t < count; t += 8)
            {
                const __m256d low = Load4(factors + t) * delay - whole;
                const __m256d high = Load4(factors + t + 4) * delay - whole;
                const __m256 fraction = _mm256_set_m128(_mm256_cvtpd_ps(high), _mm256_cvtpd_ps(low));
                const __m256 a = _mm256_loadu_ps(newest + t);
                const __m256 b = _mm256_loadu_ps(newest + t - 1);
                _mm256_store_ps(row + t, a + (b - a) * fraction);
            }
            for (int ahead = 0; ahead < kRunFrames; ahead += kCacheLineValues)
                __builtin_prefetch(newest + count + kPrefetchDistance + ahead);
        }
        else
            // The whole delay changes in the run: four frames at once where
            // it holds, else frame by frame.
            for (int c = 0; c < chunks; ++c)
            {
                const __m256d d = Load4(factors + 4 * c) * delay;
                const __m128i whole = _mm256_cvttpd_epi32(d);
                const __m256d fraction = d - _mm256_cvtepi32_pd(whole);
                const __m128i first = _mm_shuffle_epi32(whole, 0);
                const __m128i differs = _mm_xor_si128(whole, first);
                if (_mm_testz_si128(differs, differs) != 0)
                {
                    const float* newest = line + ((position + 4 * c - _mm_cvtsi128_si32(whole)) & mask);
                    const __m128 a = _mm_loadu_ps(newest);
                    const __m128 b = _mm_loadu_ps(newest - 1);
                    _mm_store_ps(row + 4 * c, a + (b - a) * _mm256_cvtpd_ps(fraction));
                    continue;
                }
                alignas(16) std::int32_t wholes[4];
                alignas(32) double fractions[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(wholes), whole);
                Store4(fractions, fraction);
                for (int j = 0; j < 4; ++j)
                {
                    const float* newest = line + ((position + 4 * c + j - wholes[j]) & mask);
                    const float a = newest[0];
                    const float b = newest[-1];
                    row[4 * c + j] = a + (b - a) * static_cast<float>(fractions[j]);
                }
            }
        for (int ahead = 0; ahead < kRunFrames; ahead += kCacheLineValues)
            __builtin_prefetch(line + ((firstWrite + count) & mask) + ahead, 1);
    }

    // Wet outputs from the reads, adding the lines in order as frame after
    // frame does; the channel count fixed so that the sums unroll.
    const auto wetSum = [&]<int Channels>(int k, int c)
    {
        __m256d wet = _mm256_setzero_pd();
#pragma GCC unroll 32
        for (int l = k; l < lines; l += Channels)
            wet += _mm256_cvtps_pd(_mm_load_ps(rows[l] + 4 * c));
        return wet;
    };
    const auto wetOutputs = [&]<int Channels>()
    {
        for (int k = 0; k < Channels; ++k)
            for (int c = 0; c < chunks; ++c)
            {
                alignas(32) double values[4];
                Store4(values, wetSum.template operator()<Channels>(k, c));
                for (int j = 0; j < 4; ++j)
                {
                    double& x = frames[(4 * c + j) * frameSize + k];
                    x = x * dryGain + values[j] * wetGain;
                }
            }
    };
    if (channels == 2 && frameSize == 2)
    {
        // Two channels in frames of two slots: four frames are eight values
        // side by side, mixed in two vectors.
        const __m256d dry = _mm256_set1_pd(dryGain);
        const __m256d wetGains = _mm256_set1_pd(wetGain);
        for (int c = 0; c < chunks; ++c)
        {
            const __m256d left = wetSum.template operator()<2>(0, c);
            const __m256d right = wetSum.template operator()<2>(1, c);
            const __m256d low = _mm256_unpacklo_pd(left, right);
            const __m256d high = _mm256_unpackhi_pd(left, right);
            double* const x = frames + 8 * c;
            Store4(x, Load4(x) * dry + _mm256_permute2f128_pd(low, high, 0x20) * wetGains);
            Store4(x + 4, Load4(x + 4) * dry + _mm256_permute2f128_pd(low, high, 0x31) * wetGains);
        }
    }
    else if (channels == 1)
        wetOutputs.template operator()<1>();
    else if (channels == 2)
        wetOutputs.template operator()<2>();
    else
        wetOutputs.template operator()<4>();

    // Mixing across the lines, eight frames per vector: the spans below 8
    // inside blocks of up to 8 rows, then the spans of 8 and 16 across them.
    constexpr int inner = lines < 8 ? lines : 8;
    constexpr int outer = lines / inner;
    const int octets = count / 8;
    for (int o = 0; o < octets; ++o)
    {
        for (int block = 0; block < lines; block += inner)
        {
            __m256 v[inner];
            for (int i = 0; i < inner; ++i)
                v[i] = _mm256_load_ps(rows[block + i] + 8 * o);
            Butterflies<inner>(v);
            for (int i = 0; i < inner; ++i)
                _mm256_store_ps(rows[block + i] + 8 * o, v[i]);
        }
        if constexpr (outer > 1)
            for (int r = 0; r < inner; ++r)
            {
                __m256 v[outer];
                for (int i = 0; i < outer; ++i)
                    v[i] = _mm256_load_ps(rows[r + inner * i] + 8 * o);
                Butterflies<outer>(v);
                for (int i = 0; i < outer; ++i)
                    _mm256_store_ps(rows[r + inner * i] + 8 * o, v[i]);
            }
    }

    // Feedback, `lanes` lines by `lanes` frames at a time; the filter
    // memories run along the frames. The groups of lines take turns frame
    // block by frame block, so that the recursions of successive groups
    // overlap.
    constexpr int lanes = lines < 8 ? lines : 8;
    using Vector = TLoopVector<lanes>;
    using V = typename Vector::Type;
    const CLoopFirstOrder hc(highCut);
    const CLoopFirstOrder lc(lowCut);
    const bool contiguous = firstWrite + count - 1 <= mask;
    const std::size_t stride = LineStride();
    for (int t = 0; t < count; t += lanes)
        for (int g = 0; g < lines; g += lanes)
        {
            V v[lanes];
            for (int i = 0; i < lanes; ++i)
                v[i] = Vector::Load(rows[g + i] + t);
            Vector::Transpose(v);
            const V gain = Vector::Load(m_gains.data() + g);
            V hx = Vector::Load(m_highCutX.data() + g);
            V hy = Vector::Load(m_highCutY.data() + g);
            V lx = Vector::Load(m_lowCutX.data() + g);
            V ly = Vector::Load(m_lowCutY.data() + g);
            for (int j = 0; j < lanes; ++j)
            {
                V y = Vector::Load(patterns[t + j]) + v[j];
                if constexpr (HighCut)
                    y = LoopFilterStep(hc, y, hx, hy);
                if constexpr (LowCut)
                    y = LoopFilterStep(lc, y, lx, ly);
                v[j] = FlushTinyLanes(y * gain);
            }
            if constexpr (HighCut)
            {
                Vector::Store(m_highCutX.data() + g, hx);
                Vector::Store(m_highCutY.data() + g, hy);
            }
            if constexpr (LowCut)
            {
                Vector::Store(m_lowCutX.data() + g, lx);
                Vector::Store(m_lowCutY.data() + g, ly);
            }
            Vector::Transpose(v);
            float* line = ring + m_lineStarts[static_cast<std::size_t>(g)];
            for (int i = 0; i < lanes; ++i, line += stride)
            {
                if (contiguous)
                    Vector::Store(line + firstWrite + t, v[i]);
                else
                {
                    alignas(32) float values[lanes];
                    Vector::Store(values, v[i]);
                    for (int j = 0; j < lanes; ++j)
                        line[(firstWrite + t + j) & mask] = values[j];
                }
            }
        }

    m_linePosition = (position + count) & mask;
    if (!contiguous || firstWrite + count - 1 == mask || firstWrite < static_cast<int>(kMirroredAfter))
        MirrorLineEnds();
}

void CFDNReverbState::ProcessRunWide(double* frames, int count, int frameSize)
{
    ForNetworkShape(m_lineCount, highCutEnabled, lowCutEnabled,
                    [&]<int G, bool H, bool L>() { RunLineGroups<G, H, L>(frames, count, frameSize); });
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool CFDNReverbState::UseWideVectors(bool wide)
{
    m_kernel = nullptr;
    m_runKernel = nullptr;
    if (wide && ProcessorHasAvx2())
    {
        m_kernel = &CFDNReverbState::ProcessNetworkWide;
        m_runKernel = &CFDNReverbState::ProcessRunWide;
    }
    return m_kernel != nullptr;
}

#else

bool CFDNReverbState::UseWideVectors(bool)
{
    m_kernel = nullptr;
    m_runKernel = nullptr;
    return false;
}

#endif

} // namespace Orvel::Audio::DSP::Filters
