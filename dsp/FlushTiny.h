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

} // namespace Orvel::Audio::DSP::Algorithm
