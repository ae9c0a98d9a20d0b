#pragma once

// Flushing of tiny values in recursive DSP state. Feedback paths (filters,
// followers, delay networks) decay towards zero through subnormal numbers,
// which cost the processor many times a normal operation; values this small
// are inaudible and are replaced by exactly 0.

#include <cmath>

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
