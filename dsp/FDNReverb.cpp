#include "dsp/FDNReverb.h"

#include "core/NumericCast.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "dsp/FilterParamHelpers.h"
#include "dsp/FlushTiny.h"
#include "dsp/FiltersCascade.h"
#include "dsp/PositionMappers.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Orvel::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CEnumToText;
using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::CParamValueToTextWithOffCeiling;
using DataModel::Objects::CParamValueToTextWithOffThreshold;

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMaxLineExponent = 5;
constexpr int kTapCount = 4;
// 0, 1, then the primes: the spread of the line delays between shortest and longest.
constexpr int kDelaySpread[32] = {0,  1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43,
                                  47, 53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113};
// Early taps: delay as a fraction of the sample rate, gain per half channel.
constexpr double kTapDelays[kTapCount] = {0.134745, 0.073476, 0.03354, 0.014196};
constexpr double kTapGains[kTapCount] = {0.126075, 0.0675, 0.2883, 0.3468};
constexpr int kChunkFrames = 256;
constexpr double kDefaults[CSimpleFDNReverb::kParamCount] = {2, 0, 1, 0, 10, 22000, 100, 100, 0};

class CValuesView final : public Core::IConstValueVector<double>
{
public:
    CValuesView(const double* values, int count) : m_values(values), m_count(count) {}
    int GetCount() const override { return m_count; }
    double GetAt(int index) const override { return m_values[index]; }

private:
    const double* m_values;
    int m_count;
};

CParamValueToText* NewPercentText()
{
    return new CParamValueToText("%.0f", false, "{value}");
}

template <class Text>
Text* NewCutOffText(double limit)
{
    auto* text = new Text(limit, "%.2f", "--", true, "{value}");
    text->SetSignificantDigits(3);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

const CParamInfoList& ReverbParams()
{
    static const CParamInfoList params = [] {
        auto* length = new CParamValueToTextWithOffCeiling(60.01, "%.2f", "oo", false, "{value}");
        length->SetSignificantDigits(2);
        length->SetDropTrailingZeros(true);
        const CParamInfo list[CSimpleFDNReverb::kParamCount] = {
            CParamInfo(1, 0, 3, 2, "Density", "", nullptr, new CEnumToText("Very Low;Low;High;Very High", 0, false)),
            CParamInfo(2, 0, 200, 0, "Pre-Delay", "ms", nullptr, NewPercentText()),
            CParamInfo(2, 0.5, 61, 1, "Length", "s", nullptr, length, new CLogPositionMapper(2, 0.5, 61)),
            CParamInfo(2, 0, 100, 0, "Reflectivity", "%", nullptr, NewPercentText()),
            CParamInfo(2, 10, 1000, 10, "Lo-Cut", "Hz", nullptr,
                       NewCutOffText<CParamValueToTextWithOffThreshold>(10.01), new CLogPositionMapper(2, 10, 1000)),
            CParamInfo(2, 500, 22000, 22000, "Hi-Cut", "Hz", nullptr,
                       NewCutOffText<CParamValueToTextWithOffCeiling>(21999.99),
                       new CLogPositionMapper(2, 500, 22000)),
            CParamInfo(2, 0, 100, 100, "Dry", "%", nullptr, NewPercentText()),
            CParamInfo(2, 0, 100, 100, "Wet", "%", nullptr, NewPercentText()),
            CParamInfo(0, 0, 1, 0, "Spillover", "", nullptr, new CEnumToText("Off;On", 0, false)),
        };
        CParamInfoList result;
        result.GetVector().SetCount(CSimpleFDNReverb::kParamCount, true);
        for (int i = 0; i < CSimpleFDNReverb::kParamCount; ++i)
            result.GetVector()[i].CopyFrom(list[i]);
        return result;
    }();
    return params;
}

// Tiny states are flushed once per block (CFDNReverbState::FlushTinyState),
// not here on every sample.
double FilterStep(const CFDNReverbState::CFirstOrder& f, double x, double& xPrev, double& yPrev)
{
    const double y = f.b0 * x + f.b1 * xPrev + f.a1 * yPrev;
    xPrev = x;
    yPrev = y;
    return y;
}

} // namespace

#if defined(__x86_64__) && defined(__GNUC__)
#define ORVEL_FDN_WIDE_KERNEL 1
#endif

#ifdef ORVEL_FDN_WIDE_KERNEL
// The network four lines at a time in 256-bit registers, for processors
// with AVX2 (chosen at run time). The operations are those of the per-line
// form, in the same order and without fused multiply-adds, so both forms
// compute the same line values.
#pragma GCC push_options
#pragma GCC target("avx2")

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

// The first two butterfly stages inside one group: (x0 + x1, x0 - x1,
// x2 + x3, x2 - x3), then (y0 + y2, y1 + y3, y0 - y2, y1 - y3).
[[gnu::always_inline]] inline __m256d GroupButterflies(__m256d x)
{
    const __m256d s1 = __builtin_shuffle(x, V4l{1, 0, 3, 2});
    const __m256d y = __builtin_shuffle(x + s1, s1 - x, V4l{0, 5, 2, 7});
    const __m256d s2 = __builtin_shuffle(y, V4l{2, 3, 0, 1});
    return __builtin_shuffle(y + s2, s2 - y, V4l{0, 1, 6, 7});
}

// The butterfly stages across groups, from groups `Span` apart upwards.
template <int Groups, int Span>
[[gnu::always_inline]] inline void CrossGroupButterflies(__m256d* out)
{
    if constexpr (Span < Groups)
    {
#pragma GCC unroll 8
        for (int start = 0; start < Groups; start += 2 * Span)
#pragma GCC unroll 8
            for (int g = start; g < start + Span; ++g)
            {
                const __m256d a = out[g];
                const __m256d b = out[g + Span];
                out[g] = a + b;
                out[g + Span] = a - b;
            }
        CrossGroupButterflies<Groups, 2 * Span>(out);
    }
}

[[gnu::always_inline]] inline __m256d FirstOrderStep(const CFDNReverbState::CFirstOrder& f, __m256d x,
                                                      double* xPrev, double* yPrev)
{
    const __m256d y = f.b0 * x + f.b1 * Load4(xPrev) + f.a1 * Load4(yPrev);
    Store4(xPrev, x);
    Store4(yPrev, y);
    return y;
}

// Each line reads and writes one position further per frame and so enters
// a new cache line every 8 frames; one group per frame asks for the lines
// two cache lines ahead, in turn, so that every line is covered.
constexpr int kPrefetchDistance = 16;

} // namespace

// `pattern`: the inputs of one group of four lines, the same in every group;
// null to take each line's own from the per-line array.
template <int Groups, bool HighCut, bool LowCut>
void CFDNReverbState::RunNetworkGroups(const double* pattern, double modulation, double* sums)
{
    // Locals: the ring stores could otherwise alias any member.
    double* const ring = m_lineStorage.data();
    const std::size_t stride = LineStride();
    const std::int32_t mask = m_lineMask;
    const std::int32_t position = m_linePosition;
    const std::int32_t write = (position + 1) & mask;
    const V4i positions = {position, position, position, position};
    const V4i masks = {mask, mask, mask, mask};
    const CFirstOrder hc = highCut;
    const CFirstOrder lc = lowCut;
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

    __m256d out[Groups];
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
        const __m128d p0 = _mm_loadu_pd(ring + newer[0] - 1);
        const __m128d p1 = _mm_loadu_pd(ring + newer[1] - 1);
        const __m128d p2 = _mm_loadu_pd(ring + newer[2] - 1);
        const __m128d p3 = _mm_loadu_pd(ring + newer[3] - 1);
        const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(p0), p2, 1);
        const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(p1), p3, 1);
        const __m256d a = _mm256_unpackhi_pd(even, odd);
        const __m256d b = _mm256_unpacklo_pd(even, odd);
        out[g] = a + (b - a) * fraction;
        if (g == prefetchGroup)
            *reinterpret_cast<V4i*>(readAt) = newer;
    }
    if (prefetchGroup < Groups)
        for (int lane = 0; lane < 4; ++lane)
        {
            __builtin_prefetch(ring + readAt[lane] + kPrefetchDistance);
            const std::size_t start = static_cast<std::uint32_t>(m_lineStarts[static_cast<std::size_t>(4 * prefetchGroup + lane)]);
            __builtin_prefetch(ring + start + static_cast<std::uint32_t>(write) + kPrefetchDistance, 1);
        }

    __m256d sum = out[0];
#pragma GCC unroll 8
    for (int g = 1; g < Groups; ++g)
        sum += out[g];
    Store4(sums, sum);
    if (pattern == nullptr)
    {
        double* const readOutputs = lineOutputs.data();
#pragma GCC unroll 8
        for (int g = 0; g < Groups; ++g)
            Store4(readOutputs + 4 * g, out[g]);
    }

#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g)
        out[g] = GroupButterflies(out[g]);
    CrossGroupButterflies<Groups, 1>(out);

    const __m256d inputs = pattern != nullptr ? Load4(pattern) : _mm256_setzero_pd();
    double* line = ring + kLineLead + static_cast<std::uint32_t>(write);
#pragma GCC unroll 8
    for (int g = 0; g < Groups; ++g, line += 4 * stride)
    {
        const int first = 4 * g;
        __m256d y = (pattern != nullptr ? inputs : Load4(m_lineInputs.data() + first)) + out[g];
        if constexpr (HighCut)
            y = FirstOrderStep(hc, y, m_highCutX.data() + first, m_highCutY.data() + first);
        if constexpr (LowCut)
            y = FirstOrderStep(lc, y, m_lowCutX.data() + first, m_lowCutY.data() + first);
        const __m256d feed = y * Load4(m_gains.data() + first);
        const __m128d low = _mm256_castpd256_pd128(feed);
        const __m128d high = _mm256_extractf128_pd(feed, 1);
        _mm_storel_pd(line, low);
        _mm_storeh_pd(line + stride, low);
        _mm_storel_pd(line + 2 * stride, high);
        _mm_storeh_pd(line + 3 * stride, high);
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
    case 1: pattern[0] = pattern[1] = pattern[2] = pattern[3] = input(0); break;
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
            m_lineInputs[static_cast<std::size_t>(l)] = input(k);
        break;
    }

    alignas(32) double sums[4];
    const int groups = m_lineCount / 4;
    const bool hc = highCutEnabled;
    const bool lc = lowCutEnabled;
    const auto run = [&]<int Groups>() {
        if (hc)
            lc ? RunNetworkGroups<Groups, true, true>(groupInputs, modulation, sums)
               : RunNetworkGroups<Groups, true, false>(groupInputs, modulation, sums);
        else
            lc ? RunNetworkGroups<Groups, false, true>(groupInputs, modulation, sums)
               : RunNetworkGroups<Groups, false, false>(groupInputs, modulation, sums);
    };
    switch (groups)
    {
    case 1: run.template operator()<1>(); break;
    case 2: run.template operator()<2>(); break;
    case 4: run.template operator()<4>(); break;
    case 8: run.template operator()<8>(); break;
    default: return;
    }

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

namespace
{

// Rows r0..r3 (four values each) become columns: out[j] = (r0[j], r1[j], r2[j], r3[j]).
[[gnu::always_inline]] inline void Transpose4(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3)
{
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
    r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
    r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
    r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}

// In-place butterflies (a, b) -> (a + b, a - b) over `Count` vectors, for
// the spans 1, 2, ... below Count (in vector positions).
template <int Count>
[[gnu::always_inline]] inline void Butterflies(__m256d* v)
{
#pragma GCC unroll 4
    for (int span = 1; span < Count; span *= 2)
#pragma GCC unroll 8
        for (int i = 0; i < Count; ++i)
            if ((i & span) == 0)
            {
                const __m256d a = v[i];
                const __m256d b = v[i + span];
                v[i] = a + b;
                v[i + span] = a - b;
            }
}

} // namespace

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

// The input side of a run, one channel at a time. Each ring takes the
// run's values first and is read after: frame t's read lies its delay back
// from its own write, which no later write of the run reaches (RunFits
// checks the delays against the capacities).
void CFDNReverbState::ProcessInputRun(const double* frames, int count, int frameSize, double* pre)
{
    const auto write = [count](Core::TCircularBuffer<double>& ring, const double* values) {
        double* data = ring.GetData();
        const int start = ring.GetPosition() + 1;
        ForRingPieces(start, count, ring.GetMask(), [&](int t, int index, int length) {
            std::copy(values + t, values + t + length, data + index);
        });
        ring.SetPosition(start + count - 1);
    };
    // The ring positions frame t reads, `back` behind its own write.
    const auto firstRead = [count](const Core::TCircularBuffer<double>& ring, int back) {
        return ring.GetPosition() - count + 1 - back;
    };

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
            ForRingPieces(firstRead(tap.ring, tap.delay), count, tap.ring.GetMask(), [&](int t, int index, int length) {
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
                      [&](int t, int index, int length) { std::copy(data + index, data + index + length, delayed + 1 + t); });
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

// A run of frames (a multiple of 4, at most kRunFrames) for 1, 2 or 4
// channels. The run is shorter than every line, so no read needs a value
// the run writes: all reads come first, line by line along the run (the
// values of one line lie side by side), then the mixing across the lines
// for four frames at a time, then the feedback, four lines at a time
// along the run. The values and the order of every operation are those of
// frame after frame.
template <int Groups, bool HighCut, bool LowCut>
void CFDNReverbState::RunLineGroups(double* frames, int count, int frameSize)
{
    constexpr int lines = 4 * Groups;
    const int channels = static_cast<int>(inputLines.size());
    const int chunks = count / 4;

    // Inputs and modulation of every frame; each frame's pattern is the
    // input of four lines in a row, the same for every group of four
    // (channels is 1, 2 or 4).
    alignas(32) double ups[kRunFrames];
    alignas(32) double downs[kRunFrames];
    alignas(32) double patterns[kRunFrames][4];
    alignas(32) double pre[4 * kRunFrames];
    ProcessInputRun(frames, count, frameSize, pre);
    for (int t = 0; t < count; ++t)
    {
        const double m = NextModulation();
        ups[t] = 1.0 + m;
        downs[t] = 1.0 - m;
        for (int lane = 0; lane < 4; ++lane)
            patterns[t][lane] = pre[(lane & (channels - 1)) * kRunFrames + t];
    }

    // Reads: row l holds line l's output for every frame of the run.
    double* const ring = m_lineStorage.data();
    const std::int32_t mask = m_lineMask;
    const std::int32_t position = m_linePosition;
    const std::int32_t firstWrite = (position + 1) & mask;
    alignas(32) double rows[lines][kRunFrames];
    // The products of a line's delay grow with the factor, so its whole
    // delays are all equal through the run when those at the extreme
    // factors are.
    constexpr double kHuge = std::numeric_limits<double>::max();
    double upLow = kHuge, upHigh = -kHuge, downLow = kHuge, downHigh = -kHuge;
    for (int t = 0; t < count; ++t)
    {
        upLow = std::min(upLow, ups[t]);
        upHigh = std::max(upHigh, ups[t]);
        downLow = std::min(downLow, downs[t]);
        downHigh = std::max(downHigh, downs[t]);
    }
    for (int l = 0; l < lines; ++l)
    {
        const bool flagged = (l & alternateFlag) != 0;
        const double* factors = flagged ? downs : ups;
        const double delayValue = m_delays[static_cast<std::size_t>(l)];
        const __m256d delay = _mm256_set1_pd(delayValue);
        double* const line = ring + m_lineStarts[static_cast<std::size_t>(l)];
        double* const row = rows[l];
        const int wholeLow = static_cast<int>((flagged ? downLow : upLow) * delayValue);
        const int wholeHigh = static_cast<int>((flagged ? downHigh : upHigh) * delayValue);
        if (wholeLow == wholeHigh)
        {
            // Frame t reads `newest + t` (into the mirrored slots past the
            // end when the ring wraps).
            const __m256d whole = _mm256_set1_pd(wholeLow);
            const double* newest = line + ((position - wholeLow) & mask);
            for (int c = 0; c < chunks; ++c)
            {
                const __m256d d = Load4(factors + 4 * c) * delay;
                const __m256d a = _mm256_loadu_pd(newest + 4 * c);
                const __m256d b = _mm256_loadu_pd(newest + 4 * c - 1);
                Store4(row + 4 * c, a + (b - a) * (d - whole));
            }
            for (int ahead = 0; ahead < kRunFrames; ahead += 8)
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
                    const double* newest = line + ((position + 4 * c - _mm_cvtsi128_si32(whole)) & mask);
                    const __m256d a = _mm256_loadu_pd(newest);
                    const __m256d b = _mm256_loadu_pd(newest - 1);
                    Store4(row + 4 * c, a + (b - a) * fraction);
                    continue;
                }
                alignas(16) std::int32_t wholes[4];
                alignas(32) double fractions[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(wholes), whole);
                Store4(fractions, fraction);
                for (int j = 0; j < 4; ++j)
                {
                    const double* newest = line + ((position + 4 * c + j - wholes[j]) & mask);
                    const double a = newest[0];
                    const double b = newest[-1];
                    row[4 * c + j] = a + (b - a) * fractions[j];
                }
            }
        for (int ahead = 0; ahead < kRunFrames; ahead += 8)
            __builtin_prefetch(line + ((firstWrite + count) & mask) + ahead, 1);
    }

    // Wet outputs from the reads, adding the lines in order as frame after frame does.
    for (int k = 0; k < channels; ++k)
        for (int c = 0; c < chunks; ++c)
        {
            __m256d wet = _mm256_setzero_pd();
            for (int l = k; l < lines; l += channels)
                wet += Load4(rows[l] + 4 * c);
            alignas(32) double values[4];
            Store4(values, wet);
            for (int j = 0; j < 4; ++j)
            {
                double& x = frames[(4 * c + j) * frameSize + k];
                x = x * dryGain + values[j] * wetGain;
            }
        }

    // Mixing across the lines: the spans below 8 inside blocks of up to 8
    // rows, then the spans of 8 and 16 across them.
    constexpr int inner = lines < 8 ? lines : 8;
    constexpr int outer = lines / inner;
    for (int c = 0; c < chunks; ++c)
    {
        for (int block = 0; block < lines; block += inner)
        {
            __m256d v[inner];
            for (int i = 0; i < inner; ++i)
                v[i] = Load4(rows[block + i] + 4 * c);
            Butterflies<inner>(v);
            for (int i = 0; i < inner; ++i)
                Store4(rows[block + i] + 4 * c, v[i]);
        }
        if constexpr (outer > 1)
            for (int r = 0; r < inner; ++r)
            {
                __m256d v[outer];
                for (int i = 0; i < outer; ++i)
                    v[i] = Load4(rows[r + inner * i] + 4 * c);
                Butterflies<outer>(v);
                for (int i = 0; i < outer; ++i)
                    Store4(rows[r + inner * i] + 4 * c, v[i]);
            }
    }

    // Feedback, four lines by four frames at a time; the filter memories
    // run along the frames.
    const CFirstOrder hc = highCut;
    const CFirstOrder lc = lowCut;
    const bool contiguous = firstWrite + count - 1 <= mask;
    for (int c = 0; c < chunks; ++c)
        for (int g = 0; g < Groups; ++g)
        {
            const int first = 4 * g;
            __m256d v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = Load4(rows[first + i] + 4 * c);
            Transpose4(v[0], v[1], v[2], v[3]);
            // The filter memories stay in registers for the four frames.
            const __m256d gain = Load4(m_gains.data() + first);
            __m256d hx = Load4(m_highCutX.data() + first);
            __m256d hy = Load4(m_highCutY.data() + first);
            __m256d lx = Load4(m_lowCutX.data() + first);
            __m256d ly = Load4(m_lowCutY.data() + first);
            for (int j = 0; j < 4; ++j)
            {
                __m256d y = Load4(patterns[4 * c + j]) + v[j];
                if constexpr (HighCut)
                {
                    const __m256d filtered = hc.b0 * y + hc.b1 * hx + hc.a1 * hy;
                    hx = y;
                    hy = filtered;
                    y = filtered;
                }
                if constexpr (LowCut)
                {
                    const __m256d filtered = lc.b0 * y + lc.b1 * lx + lc.a1 * ly;
                    lx = y;
                    ly = filtered;
                    y = filtered;
                }
                v[j] = y * gain;
            }
            if constexpr (HighCut)
            {
                Store4(m_highCutX.data() + first, hx);
                Store4(m_highCutY.data() + first, hy);
            }
            if constexpr (LowCut)
            {
                Store4(m_lowCutX.data() + first, lx);
                Store4(m_lowCutY.data() + first, ly);
            }
            Transpose4(v[0], v[1], v[2], v[3]);
            for (int i = 0; i < 4; ++i)
            {
                double* const line = ring + m_lineStarts[static_cast<std::size_t>(first + i)];
                if (contiguous)
                    _mm256_storeu_pd(line + firstWrite + 4 * c, v[i]);
                else
                {
                    alignas(32) double values[4];
                    Store4(values, v[i]);
                    for (int j = 0; j < 4; ++j)
                        line[(firstWrite + 4 * c + j) & mask] = values[j];
                }
            }
        }

    m_linePosition = (position + count) & mask;
    if (!contiguous || firstWrite + count - 1 == mask || firstWrite < static_cast<int>(kMirroredAfter))
        MirrorLineEnds();
}

void CFDNReverbState::ProcessRunWide(double* frames, int count, int frameSize)
{
    const bool hc = highCutEnabled;
    const bool lc = lowCutEnabled;
    const auto run = [&]<int Groups>() {
        if (hc)
            lc ? RunLineGroups<Groups, true, true>(frames, count, frameSize)
               : RunLineGroups<Groups, true, false>(frames, count, frameSize);
        else
            lc ? RunLineGroups<Groups, false, true>(frames, count, frameSize)
               : RunLineGroups<Groups, false, false>(frames, count, frameSize);
    };
    switch (m_lineCount)
    {
    case 4: run.template operator()<1>(); break;
    case 8: run.template operator()<2>(); break;
    case 16: run.template operator()<4>(); break;
    case 32: run.template operator()<8>(); break;
    default: break;
    }
}

#pragma GCC pop_options
#endif

namespace
{

// The transform below for a count known at compile time, with the same
// operations in the same order. The first two butterfly stages run on each
// group of four in scalar registers: the values were just stored one by one,
// and the later, vectorised stages then read back whole stored pairs
// instead of stalling on store forwarding.
template <int Count>
void FixedWalshHadamardTransform(double* values)
{
    for (int start = 0; start < Count; start += 4)
    {
        double* v = values + start;
        const double s0 = v[0] + v[1], d0 = v[0] - v[1];
        const double s1 = v[2] + v[3], d1 = v[2] - v[3];
        v[0] = s0 + s1;
        v[1] = d0 + d1;
        v[2] = s0 - s1;
        v[3] = d0 - d1;
    }
    for (int span = 4; span < Count; span <<= 1)
        for (int start = 0; start < Count; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const double a = values[i];
                const double b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

void LineWalshHadamardTransform(double* values, int count)
{
    switch (count)
    {
    case 32: FixedWalshHadamardTransform<32>(values); break;
    case 16: FixedWalshHadamardTransform<16>(values); break;
    case 8: FixedWalshHadamardTransform<8>(values); break;
    case 4: FixedWalshHadamardTransform<4>(values); break;
    default: FastWalshHadamardTransform(values, count); break;
    }
}

} // namespace

void FastWalshHadamardTransform(double* values, int count)
{
    // Butterflies of growing span: the same result as transforming each half
    // and then combining (a, b) -> (a + b, a - b) across the halves.
    for (int span = 1; span < count; span <<= 1)
        for (int start = 0; start < count; start += 2 * span)
            for (int i = start; i < start + span; ++i)
            {
                const double a = values[i];
                const double b = values[i + span];
                values[i] = a + b;
                values[i + span] = a - b;
            }
}

// Network state ------------------------------------------------------------------------

CFDNReverbState::CFDNReverbState()
{
    lfo.SetSine(-1.0f, 1.0f);
    UseWideVectors(true);
}

bool CFDNReverbState::UseWideVectors(bool wide)
{
    m_kernel = nullptr;
    m_runKernel = nullptr;
#ifdef ORVEL_FDN_WIDE_KERNEL
    __builtin_cpu_init();
    if (wide && __builtin_cpu_supports("avx2"))
    {
        m_kernel = &CFDNReverbState::ProcessNetworkWide;
        m_runKernel = &CFDNReverbState::ProcessRunWide;
    }
#endif
    (void)wide;
    return m_kernel != nullptr;
}

void CFDNReverbState::Configure(int lineExponent, int tapCount, int channels)
{
    const std::size_t lineCount = std::size_t{1} << std::clamp(lineExponent, 0, kMaxLineExponent);
    lineOutputs.resize(lineCount, 0.0);
    lineParams.resize(lineCount);
    taps.resize(static_cast<std::size_t>(std::max(tapCount, 0)));
    inputLines.resize(static_cast<std::size_t>(std::max(channels, 0)));
    m_allocatedLines = static_cast<int>(lineCount);
    m_lineCount = m_allocatedLines;
    SetCapacities(-1, -1, GetLineCapacity());
    CommitLineParams();
}

void CFDNReverbState::SetCapacities(int inputLine, int tap, int networkLine)
{
    // Negative capacities leave those rings as they are (Configure's own use).
    if (inputLine >= 0)
        for (CInputLine& line : inputLines)
            line.ring.SetCount(inputLine);
    if (tap >= 0)
        for (CTap& t : taps)
            t.ring.SetCount(tap);
    const int capacity = Core::TCircularBuffer<double>::RoundedCount(networkLine);
    m_lineMask = capacity - 1;
    m_linePosition &= std::max(m_lineMask, 0);
    const std::size_t stride = LineStride();
    m_lineStorage.resize(kLineLead + static_cast<std::size_t>(m_allocatedLines) * stride);
    // Line starts as 32-bit offsets for the vector form; rings too large for
    // them are left to the per-line form (a start of -1).
    const bool fits = kLineLead + stride * kMaxLines <= static_cast<std::size_t>(INT32_MAX);
    for (int l = 0; l < kMaxLines; ++l)
        m_lineStarts[static_cast<std::size_t>(l)] = fits ? static_cast<std::int32_t>(kLineLead + stride * l) : -1;
}

void CFDNReverbState::MirrorPosition(int position)
{
    const bool last = position == m_lineMask;
    const bool early = position < static_cast<int>(kMirroredAfter);
    if (!last && !early)
        return;
    const std::size_t stride = LineStride();
    double* start = m_lineStorage.data() + kLineLead;
    for (int l = 0; l < m_allocatedLines; ++l, start += stride)
    {
        if (last)
            start[-1] = start[m_lineMask];
        if (early)
            start[m_lineMask + 1 + position] = start[position];
    }
}

void CFDNReverbState::MirrorLineEnds()
{
    const std::size_t stride = LineStride();
    const int mirrored = std::min(static_cast<int>(kMirroredAfter), m_lineMask + 1);
    double* start = m_lineStorage.data() + kLineLead;
    for (int l = 0; l < m_allocatedLines; ++l, start += stride)
    {
        start[-1] = start[m_lineMask];
        for (int i = 0; i < mirrored; ++i)
            start[m_lineMask + 1 + i] = start[i];
    }
}

void CFDNReverbState::SetLineCount(int count)
{
    m_lineCount = std::clamp(count, 0, m_allocatedLines);
}

void CFDNReverbState::CommitLineParams()
{
    m_delays.fill(0.0);
    m_gains.fill(0.0);
    const std::size_t count = std::min(lineParams.size(), m_delays.size());
    for (std::size_t l = 0; l < count; ++l)
    {
        m_delays[l] = lineParams[l].delay;
        m_gains[l] = lineParams[l].gain;
    }
}

void CFDNReverbState::Clear()
{
    for (CTap& t : taps)
        t.ring.Clear();
    std::fill(m_lineStorage.begin(), m_lineStorage.end(), 0.0);
    m_linePosition = 0;
    m_lowCutX.fill(0.0);
    m_lowCutY.fill(0.0);
    m_highCutX.fill(0.0);
    m_highCutY.fill(0.0);
    for (CInputLine& line : inputLines)
    {
        line.ring.Clear();
        line.previous = line.current = 0.0;
    }
    std::fill(lineOutputs.begin(), lineOutputs.end(), 0.0);
    lfo.SetPosition(0.0);
}

void CFDNReverbState::FlushTinyState()
{
    for (CLineValues* values : {&m_lowCutX, &m_lowCutY, &m_highCutX, &m_highCutY})
        for (double& v : *values)
            v = Algorithm::FlushTiny(v);
}

// Input scaling, early taps and the pre-delay; leaves each channel's
// pre-delayed input in its input line's current value. Tap j belongs to
// channel j % channels; each channel adds its taps in increasing order.
void CFDNReverbState::ProcessInputs(const double* frame)
{
    const std::size_t channels = inputLines.size();
    const std::size_t tapCount = taps.size();
    for (std::size_t k = 0; k < channels; ++k)
    {
        const double x = frame[k];
        double in = inputGain * x;
        for (std::size_t j = k; j < tapCount; j += channels)
        {
            CTap& tap = taps[j];
            tap.ring.Write(x);
            in += tap.ring.Read(tap.delay) * tap.gain;
        }
        CInputLine& input = inputLines[k];
        input.ring.Write(in);
        const double w = input.ring.Read(preDelayWhole);
        input.current = w + (input.previous - w) * preDelayFraction;
        input.previous = w;
    }
}

double CFDNReverbState::NextModulation()
{
    return static_cast<double>(lfo.Next()) * modulationDepth;
}

void CFDNReverbState::ProcessFrame(double* frame)
{
    const int channels = static_cast<int>(inputLines.size());
    const int n = m_lineCount;
    if (channels == 0 || n == 0 || GetLineCapacity() == 0)
        return;
    ProcessInputs(frame);
    const double modulation = NextModulation();
    const bool groupsFit = n == 4 || n == 8 || n == 16 || n == 32;
    if (m_kernel != nullptr && groupsFit && m_lineStarts[0] >= 0)
        (this->*m_kernel)(frame, channels, modulation);
    else
        ProcessNetworkLines(frame, channels, modulation);
}

void CFDNReverbState::ProcessFrames(double* frames, int count, int frameSize)
{
    int done = 0;
    if (m_runKernel != nullptr)
    {
        const double bound = ModulationBound();
        while (count - done >= 4)
        {
            const int run = std::min(kRunFrames, (count - done) & ~3);
            if (!RunFits(run, bound))
                break;
            (this->*m_runKernel)(frames + done * frameSize, run, frameSize);
            done += run;
        }
    }
    for (; done < count; ++done)
        ProcessFrame(frames + done * frameSize);
}

// The largest modulation the LFO can give: its largest table value (its
// output interpolates between them) times the depth.
double CFDNReverbState::ModulationBound() const
{
    const Algorithm::CCircularAudioBuffer& table = lfo.GetTable();
    float largest = 0.0f;
    for (int i = 0; i < table.GetSize(); ++i)
        largest = std::max(largest, std::abs(table.GetSamples()[i]));
    return static_cast<double>(largest) * std::abs(modulationDepth);
}

bool CFDNReverbState::RunFits(int frames, double modulationBound) const
{
    const std::size_t channels = inputLines.size();
    const int n = m_lineCount;
    const int capacity = GetLineCapacity();
    if ((channels != 1 && channels != 2 && channels != 4) || (n != 4 && n != 8 && n != 16 && n != 32) ||
        m_lineStarts[0] < 0 || capacity < 2 * kRunFrames)
        return false;
    // The input rings take a run before they are read (see ProcessInputRun).
    const auto holds = [frames](const Core::TCircularBuffer<double>& ring, int back) {
        return back >= 0 && back + frames <= ring.GetCount();
    };
    for (const CTap& tap : taps)
        if (!holds(tap.ring, tap.delay))
            return false;
    for (const CInputLine& input : inputLines)
        if (!holds(input.ring, preDelayWhole))
            return false;
    // Two samples of margin for the rounding of the modulated delays.
    const double margin = frames + 2.0;
    for (int l = 0; l < n; ++l)
    {
        const double delay = m_delays[static_cast<std::size_t>(l)];
        if (!(delay * (1.0 - modulationBound) >= margin) || !(delay * (1.0 + modulationBound) + margin < capacity))
            return false;
    }
    return true;
}

// The network one line at a time, for line counts that are not multiples of 4.
void CFDNReverbState::ProcessNetworkLines(double* frame, int channels, double modulation)
{
    const int n = m_lineCount;
    ReadLines(modulation);
    for (int k = 0; k < channels; ++k)
    {
        double wet = 0.0;
        for (int l = k; l < n; l += channels)
            wet += lineOutputs[static_cast<std::size_t>(l)];
        frame[k] = frame[k] * dryGain + wet * wetGain;
        for (int l = k; l < n; l += channels)
            m_lineInputs[static_cast<std::size_t>(l)] = inputLines[static_cast<std::size_t>(k)].current;
    }
    alignas(64) CLineValues mixed;
    std::copy(lineOutputs.begin(), lineOutputs.begin() + n, mixed.begin());
    LineWalshHadamardTransform(mixed.data(), n);
    if (highCutEnabled)
        lowCutEnabled ? FeedLines<true, true>(mixed) : FeedLines<true, false>(mixed);
    else
        lowCutEnabled ? FeedLines<false, true>(mixed) : FeedLines<false, false>(mixed);
}

// Line outputs at the LFO-modulated delays, interpolated linearly.
void CFDNReverbState::ReadLines(double modulation)
{
    const double up = 1.0 + modulation;
    const double down = 1.0 - modulation;
    const int n = m_lineCount;
    const int mask = m_lineMask;
    const int position = m_linePosition;
    const int alternate = alternateFlag;
    const std::size_t stride = LineStride();
    const double* ring = m_lineStorage.data() + kLineLead;
    double* outputs = lineOutputs.data();
    for (int l = 0; l < n; ++l, ring += stride)
    {
        const double delay = ((l & alternate) != 0 ? down : up) * m_delays[static_cast<std::size_t>(l)];
        const int whole = static_cast<int>(delay);
        const double a = ring[(position - whole) & mask];
        const double b = ring[(position - whole - 1) & mask];
        outputs[l] = a + (b - a) * (delay - whole);
    }
}

// Feeds every line its channel's input plus its mixed output, through the
// enabled cut filters, into its ring.
template <bool HighCut, bool LowCut>
void CFDNReverbState::FeedLines(const CLineValues& mixed)
{
    const int position = (m_linePosition + 1) & m_lineMask;
    const std::size_t stride = LineStride();
    double* ring = m_lineStorage.data() + kLineLead + position;
    for (std::size_t l = 0; l < static_cast<std::size_t>(m_lineCount); ++l, ring += stride)
    {
        double y = m_lineInputs[l] + mixed[l];
        if constexpr (HighCut)
            y = FilterStep(highCut, y, m_highCutX[l], m_highCutY[l]);
        if constexpr (LowCut)
            y = FilterStep(lowCut, y, m_lowCutX[l], m_lowCutY[l]);
        *ring = y * m_gains[l];
    }
    m_linePosition = position;
    MirrorPosition(position);
}

// Filter -------------------------------------------------------------------------------

CSimpleFDNReverb::CSimpleFDNReverb(int channels)
    : m_frames(channels, channels, 0), m_processInfo(MakeSymmetricProcessInfo(channels))
{
    SetInputParams(ReverbParams());
    std::copy(std::begin(kDefaults), std::end(kDefaults), std::begin(m_lastValues));
}

IFilter* CSimpleFDNReverb::Clone() const
{
    return new CSimpleFDNReverb(*this);
}

const IConstFilterProductInfo& CSimpleFDNReverb::GetProductInfo() const
{
    static const CFilterProductInfo info(kBuiltInFilterVendor, "Reverb", "1.2", kBuiltInFilterCopyright, "",
                                         kCategoryNotSpecified);
    return info;
}

void CSimpleFDNReverb::SetValueSet(const Core::IConstValueVector<double>& values, int order)
{
    if (values.GetCount() != kParamCount || order < 0 || order > kMaxRampOrders)
        return;
    const double rate = GetSampleRate();
    CValueSet& set = m_sets[order];
    set.density = values.GetAt(0);
    set.preDelay = values.GetAt(1) * rate * 0.001;
    set.length = values.GetAt(2) * rate;
    set.reflectivity = values.GetAt(3) * 0.01;
    set.lowCutAngle = values.GetAt(4) * m_angleFactor;
    set.highCutAngle = values.GetAt(5) * m_angleFactor;
    set.dry = values.GetAt(6) * 0.01;
    set.wet = values.GetAt(7) * 0.01;
    if (order != 0)
        return;
    m_spillover = values.GetAt(8) > 0.5;
    const std::int32_t tail =
        values.GetAt(2) > 60.0 ? -1 : Core::SaturatingCast<std::int32_t>(std::round(3.0 * set.length + set.preDelay));
    // An endless tail counts as the longest one.
    const std::int32_t held = GetTailSize();
    if (tail >= 0 && (held < 0 || tail < held))
        RestartTail();
    SetTailSize(tail);
}

void CSimpleFDNReverb::StepValues(int order)
{
    CValueSet& to = m_sets[order];
    const CValueSet& step = m_sets[order + 1];
    to.density += step.density;
    to.preDelay += step.preDelay;
    to.length += step.length;
    to.reflectivity += step.reflectivity;
    to.lowCutAngle += step.lowCutAngle;
    to.highCutAngle += step.highCutAngle;
    to.dry += step.dry;
    to.wet += step.wet;
}

void CSimpleFDNReverb::UpdateCoefficients()
{
    const CValueSet& set = m_sets[0];
    const double rate = GetSampleRate();
    const int n = m_state.GetLineCount();
    if (n == 0 || rate == 0.0)
        return;
    const double preDelay = std::clamp(set.preDelay, 0.0, 0.2 * rate);
    m_state.preDelayWhole = static_cast<std::int32_t>(preDelay);
    m_state.preDelayFraction = preDelay - m_state.preDelayWhole;

    const double density = std::clamp(std::trunc(set.density), 0.0, 3.0);
    const double s = std::pow(2.0, (density + 2.0) / 2.0);
    const double length = std::max(set.length, 1.0);
    const double reflectivity = std::clamp(set.reflectivity, 0.0, 1.0);
    const double g = 0.015 * rate;
    const double f = std::min(std::max(0.1 * length, 0.00025 * n * rate + g), 0.2 * rate);
    const bool endless = length >= 60.01 * rate;
    for (int i = 0; i < n; ++i)
    {
        CFDNReverbState::CLineParams& line = m_state.lineParams[static_cast<std::size_t>(i)];
        line.delay = g * std::pow(f / g, static_cast<double>(kDelaySpread[i]) / kDelaySpread[n - 1]);
        const double decay = endless ? 1.0 : std::pow(10.0, (-3.0 * f - 3.0 * reflectivity * (line.delay - f)) / length);
        line.gain = decay / s;
    }

    // In-loop cut filters; angles stop just below half the sample rate, where
    // the first-order coefficient would leave the unit circle.
    const double highCut = Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(set.highCutAngle);
    m_state.highCutEnabled = 21999.99 * m_angleFactor > set.highCutAngle;
    if (m_state.highCutEnabled)
    {
        const double a = (1.0 - std::sin(highCut)) / std::cos(highCut);
        m_state.highCut = {(1.0 - a) / 2.0, (1.0 - a) / 2.0, a};
    }
    const double lowCut = Algorithm::BiquadFiltersCascadeProc<double>::LimitAngle(set.lowCutAngle);
    m_state.lowCutEnabled = set.lowCutAngle > 10.01 * m_angleFactor;
    if (m_state.lowCutEnabled)
    {
        const double a = (1.0 - std::sin(lowCut)) / std::cos(lowCut);
        m_state.lowCut = {(1.0 + a) / 2.0, -(1.0 + a) / 2.0, a};
    }
    m_state.dryGain = set.dry;
    m_state.wetGain = set.wet;
    m_state.CommitLineParams();
}

void CSimpleFDNReverb::ApplyParameters(const Core::IConstValueVector<double>& values)
{
    const double rate = GetSampleRate();
    if (rate == 0.0 || values.GetCount() != kParamCount)
        return;
    SetValueSet(values, 0);
    const int density = static_cast<int>(std::clamp(std::trunc(m_sets[0].density), 0.0, 3.0));
    const int lines = 1 << (density + 2);
    if (lines != m_state.GetLineCount())
    {
        m_state.SetLineCount(lines);
        m_state.Clear();
    }
    const double size = m_state.lfo.GetTable().GetSize();
    m_state.lfo.SetIncrement(size * (0.01 + density / 300.0) / rate);
    m_state.lfo.SetOffset(0.0);
    UpdateCoefficients();
}

void CSimpleFDNReverb::OnInputParamsChanged(const Core::IConstValueVector<double>& values)
{
    if (GetSampleRate() == 0.0 || values.GetCount() != kParamCount)
        return;
    for (int i = 0; i < kParamCount; ++i)
        m_lastValues[i] = values.GetAt(i);
    ApplyParameters(values);
}

void CSimpleFDNReverb::OnIOConfigurationChanged(const CFilterInitConfig&, bool)
{
    const double rate = GetSampleRate();
    const int outputs = GetOutputChannelCount();
    m_frames.Resize(GetInputChannelCount(), outputs);
    // Blocks without parameter ramps go to the network in runs of frames.
    m_frames.SetChunkFrames(kChunkFrames);
    if (rate == 0.0)
        return;
    m_angleFactor = kTwoPi / rate;
    m_state.Configure(kMaxLineExponent, kTapCount, outputs);
    m_state.SetCapacities(static_cast<int>(0.2 * rate + 1), static_cast<int>(0.1365 * rate + 1),
                          static_cast<int>(0.2 * rate + 1));
    m_state.inputGain = 0.25;
    const double g = outputs * 0.5;
    for (int j = 0; j < kTapCount; ++j)
    {
        CFDNReverbState::CTap& tap = m_state.taps[static_cast<std::size_t>(j)];
        tap.delay = static_cast<std::int32_t>(std::lround(kTapDelays[j] * rate));
        tap.gain = kTapGains[j] * g;
    }
    m_state.modulationDepth = 0.1;
    // Set the network up for this rate now: lines never computed would keep
    // gain 1 and delay 0 and the loop would grow without bound.
    m_state.Clear();
    ApplyParameters(CValuesView(m_lastValues, kParamCount));
}

void CSimpleFDNReverb::OnResetState()
{
    m_state.Clear();
}

void CSimpleFDNReverb::ProcessBlock(CAudioBlock& block)
{
    m_rampOrders = 0;
    m_frames.FinishInChunks(*this, *this, block);
    m_state.FlushTinyState();
}

void CSimpleFDNReverb::SetVariationSteps(const Core::IConstVector<Core::IConstValueVector<double>>& orders)
{
    m_rampOrders = std::min(orders.GetCount(), kMaxRampOrders);
    for (int k = 0; k < m_rampOrders; ++k)
    {
        m_sets[k + 1] = CValueSet{};
        SetValueSet(orders.GetAt(k), k + 1);
    }
}

void CSimpleFDNReverb::AdvanceVariations()
{
    for (int o = m_rampOrders - 1; o >= 0; --o)
        StepValues(o);
}

void CSimpleFDNReverb::UpdateControlValues()
{
    if (m_rampOrders > 0)
        UpdateCoefficients();
}

} // namespace Orvel::Audio::DSP::Filters
