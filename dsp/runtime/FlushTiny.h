#pragma once

// Flushing of tiny values in recursive DSP state. Feedback paths (filters,
// followers, delay networks) decay towards zero through subnormal numbers,
// which cost the processor many times a normal operation; values this small
// are inaudible and are replaced by exactly 0.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Orvel::Audio::DSP::Algorithm
{

// True for a value whose exponent field is 0 or 1: a magnitude below
// 2^-1021, zeros and subnormals included; false for NaN.
inline bool IsTiny(double value)
{
    return std::fabs(value) < 0x1p-1021;
}

// 0 for a tiny value (IsTiny), the value otherwise.
inline double FlushTiny(double value)
{
    return IsTiny(value) ? 0.0 : value;
}

// FlushTiny for the output of a recursion. Tiny values are rare (a tail
// decaying), so this is a branch that the processor predicts as not taken:
// the test then runs beside the recursion instead of lengthening its
// dependency chain, as a select would. The empty statement keeps the
// compiler from turning the branch into a select.
inline double FlushTinyRecursive(double value)
{
    if (IsTiny(value)) [[unlikely]]
    {
#if defined(__GNUC__)
        __asm__ volatile("");
#endif
        return 0.0;
    }
    return value;
}

} // namespace Orvel::Audio::DSP::Algorithm

namespace Orvel::Audio::DSP::Detail
{

// Two doubles in the lanes of one vector (two channels stepping together),
// and the same lanes seen as bits or comparison masks.
using CDoublePair = double __attribute__((vector_size(16)));
using CLanePair = std::int64_t __attribute__((vector_size(16)));

inline bool AnyLane(CLanePair mask)
{
#if defined(__SSE2__)
    return _mm_movemask_pd(reinterpret_cast<__m128d>(mask)) != 0;
#else
    return (mask[0] | mask[1]) != 0;
#endif
}

} // namespace Orvel::Audio::DSP::Detail

namespace Orvel::Audio::DSP::Algorithm
{

// FlushTinyRecursive in each lane: 0 for a magnitude below 2^-1021, the
// value otherwise (NaN kept). A branch predicted as not taken, so that the
// test stays off the recursion's chain.
[[gnu::always_inline]] inline Detail::CDoublePair FlushTinyRecursive(Detail::CDoublePair value)
{
    using Detail::CDoublePair;
    using Detail::CLanePair;
    const CLanePair bits = reinterpret_cast<CLanePair>(value);
    const CLanePair magnitude = bits & 0x7fffffffffffffff;
    const CLanePair tiny = reinterpret_cast<CDoublePair>(magnitude) < 0x1p-1021;
    if (Detail::AnyLane(tiny)) [[unlikely]]
    {
        __asm__ volatile("");
        return reinterpret_cast<CDoublePair>(bits & ~tiny);
    }
    return value;
}

} // namespace Orvel::Audio::DSP::Algorithm
