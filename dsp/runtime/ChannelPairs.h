#pragma once

// Two channels of a block stepping together in the two lanes of a vector of
// doubles, for recursive filters whose channels share their coefficients:
// the two recursions then run in the time of one. Each lane does the
// operations of its channel alone, in the same order and without fused
// multiply-adds, so a lane's values are those the channel gives alone.
// Frames go four at a time between the runs' floats and the lanes.

#include "dsp/runtime/FlushTiny.h"
#include "dsp/runtime/FrameProcessor.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvel::Audio::DSP::Detail
{

// Two runs of unit stride whose buffers the other run neither reads nor
// writes, each writing in place or apart from its input: stepping them
// together, and reading a few frames ahead of the writes, gives what one
// after the other, frame by frame, gives.
inline bool CanStepTogether(const CChannelRun& a, const CChannelRun& b, int count)
{
    const auto alone = [count](const CChannelRun& r)
    { return r.input == r.output || Disjoint(r.input, r.output, count); };
    return a.inputStride == 1 && a.outputStride == 1 && b.inputStride == 1 && b.outputStride == 1 &&
           alone(a) && alone(b) && Disjoint(a.input, b.input, count) && Disjoint(a.input, b.output, count) &&
           Disjoint(a.output, b.input, count) && Disjoint(a.output, b.output, count);
}

// Frames k .. k + 3 of two runs as the pairs (a[k + j], b[k + j]).
[[gnu::always_inline]] inline void LoadFourPairs(const float* a, const float* b, CDoublePair* pairs)
{
#if defined(__SSE2__)
    // Spelled out: left to itself the compiler converts value by value.
    const __m128 first = _mm_loadu_ps(a);
    const __m128 second = _mm_loadu_ps(b);
    const __m128 low = _mm_unpacklo_ps(first, second);
    const __m128 high = _mm_unpackhi_ps(first, second);
    pairs[0] = reinterpret_cast<CDoublePair>(_mm_cvtps_pd(low));
    pairs[1] = reinterpret_cast<CDoublePair>(_mm_cvtps_pd(_mm_movehl_ps(low, low)));
    pairs[2] = reinterpret_cast<CDoublePair>(_mm_cvtps_pd(high));
    pairs[3] = reinterpret_cast<CDoublePair>(_mm_cvtps_pd(_mm_movehl_ps(high, high)));
#else
    using F4 = float __attribute__((vector_size(16)));
    F4 first;
    F4 second;
    std::memcpy(&first, a, sizeof(first));
    std::memcpy(&second, b, sizeof(second));
    const F4 low = __builtin_shufflevector(first, second, 0, 4, 1, 5);
    const F4 high = __builtin_shufflevector(first, second, 2, 6, 3, 7);
    pairs[0] = __builtin_convertvector(__builtin_shufflevector(low, low, 0, 1), CDoublePair);
    pairs[1] = __builtin_convertvector(__builtin_shufflevector(low, low, 2, 3), CDoublePair);
    pairs[2] = __builtin_convertvector(__builtin_shufflevector(high, high, 0, 1), CDoublePair);
    pairs[3] = __builtin_convertvector(__builtin_shufflevector(high, high, 2, 3), CDoublePair);
#endif
}

// The four pairs back into the runs' floats, as FlushToZero(float(value)).
[[gnu::always_inline]] inline void StoreFourPairs(const CDoublePair* pairs, float* a, float* b)
{
    using F4 = float __attribute__((vector_size(16)));
    using F2 = float __attribute__((vector_size(8)));
    using I4 = std::int32_t __attribute__((vector_size(16)));
    const F2 p0 = __builtin_convertvector(pairs[0], F2);
    const F2 p1 = __builtin_convertvector(pairs[1], F2);
    const F2 p2 = __builtin_convertvector(pairs[2], F2);
    const F2 p3 = __builtin_convertvector(pairs[3], F2);
    const F4 low = __builtin_shufflevector(p0, p1, 0, 1, 2, 3);
    const F4 high = __builtin_shufflevector(p2, p3, 0, 1, 2, 3);
    const auto flush = [](F4 v)
    {
        const I4 bits = reinterpret_cast<I4>(v);
        const I4 small = reinterpret_cast<F4>(bits & 0x7fffffff) < 0x1p-126f;
        return reinterpret_cast<F4>(bits & ~small);
    };
    const F4 first = flush(__builtin_shufflevector(low, high, 0, 2, 4, 6));
    const F4 second = flush(__builtin_shufflevector(low, high, 1, 3, 5, 7));
    std::memcpy(a, &first, sizeof(first));
    std::memcpy(b, &second, sizeof(second));
}

// Runs two runs that CanStepTogether through `step` (a pair of inputs to a
// pair of outputs, called frame after frame).
template <class Step>
[[gnu::always_inline]] inline void MapRunPair(const CChannelRun& a, const CChannelRun& b, int count,
                                              Step&& step)
{
    const float* inA = a.input;
    const float* inB = b.input;
    float* outA = a.output;
    float* outB = b.output;
    int k = 0;
    for (; k + 4 <= count; k += 4)
    {
        CDoublePair pairs[4];
        LoadFourPairs(inA + k, inB + k, pairs);
        for (CDoublePair& pair : pairs)
            pair = step(pair);
        StoreFourPairs(pairs, outA + k, outB + k);
    }
    for (; k < count; ++k)
    {
        const CDoublePair y = step(CDoublePair{static_cast<double>(inA[k]), static_cast<double>(inB[k])});
        outA[k] = FlushToZero(static_cast<float>(y[0]));
        outB[k] = FlushToZero(static_cast<float>(y[1]));
    }
}

} // namespace Orvel::Audio::DSP::Detail
