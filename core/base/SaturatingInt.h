#pragma once

// Integer arithmetic that never overflows: sizes, positions and margins from
// skins may be finite but huge, and a signed overflow is undefined behaviour.
// Each result is the exact one clamped to the range of int.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Orvel::Core
{

constexpr int SaturateToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

constexpr int AddSaturated(int a, int b)
{
    return SaturateToInt(std::int64_t{a} + b);
}

constexpr int SubtractSaturated(int a, int b)
{
    return SaturateToInt(std::int64_t{a} - b);
}

} // namespace Orvel::Core
