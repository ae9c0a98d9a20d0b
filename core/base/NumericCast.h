#pragma once

// Conversion of doubles to integers that is never undefined: values from skins,
// presets, scripts, the network or arithmetic may be NaN, infinite or far out
// of range, and a plain static_cast of such a value is undefined behaviour.

#include <concepts>
#include <limits>

namespace Orvel::Core
{

// `value` truncated toward zero, clamped to the range of Int; NaN gives 0 and
// the infinities give the bounds. Code with a stated rule of its own for these
// values (such as "leave the argument unchanged") checks for them before calling.
template <std::integral Int>
    requires(!std::same_as<Int, bool>)
constexpr Int SaturatingCast(double value)
{
    using Limits = std::numeric_limits<Int>;
    // 2 to the power of the value bits, exact in a double: the first value above the range.
    constexpr double kAboveMax = static_cast<double>(Limits::max() / 2 + 1) * 2.0;
    if (value != value) // NaN
        return 0;
    if (value >= kAboveMax)
        return Limits::max();
    if constexpr (Limits::is_signed)
    {
        if (value < -kAboveMax) // -kAboveMax itself is the minimum, representable
            return Limits::min();
    }
    else
    {
        if (value <= -1.0) // (-1, 0) truncates to 0, which is representable
            return 0;
    }
    return static_cast<Int>(value);
}

} // namespace Orvel::Core
