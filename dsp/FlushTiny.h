#pragma once

// Flushing of tiny values in recursive DSP state. Feedback paths (filters,
// followers, delay networks) decay towards zero through subnormal numbers,
// which cost the processor many times a normal operation; values this small
// are inaudible and are replaced by exactly 0.

#include <bit>
#include <cstdint>

namespace Orvel::Audio::DSP::Algorithm
{

// 0 for a value whose exponent field is 0 or 1 (magnitude below 2^-1021,
// subnormals included), the value otherwise.
inline double FlushTiny(double value)
{
    return (std::bit_cast<std::uint64_t>(value) & 0x7FE0000000000000ull) == 0 ? 0.0 : value;
}

} // namespace Orvel::Audio::DSP::Algorithm
