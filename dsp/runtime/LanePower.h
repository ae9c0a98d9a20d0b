#pragma once

// A power q^p in lanes (the distortion core's shape mix, the compressor's
// gain law), written once for a lane type:
// double for one value, or a GCC vector of doubles (V2d, V4d) for several at
// once. Every lane runs the same operations in the same order, without
// fused multiply-adds, so a value comes out with the same bits whichever
// form computes it.
//
// It stands in for a float power: 2^(p log2 q) with the logarithm and the
// exponential as short polynomials in double precision, relative error
// below 1e-10 (a float carries 6e-8), so it lies within 1 float ulp of the
// exact q^p.
//
// Valid for q in (1e-30, 1e30) (the caller takes other ratios elsewhere) and
// any p; exponents beyond +-200 are taken as +-200.

#include <bit>
#include <cstdint>
#include <limits>

namespace Orvel::Audio::DSP::Algorithm::Lanes
{

using V2d = double __attribute__((vector_size(16)));
using V2l = std::int64_t __attribute__((vector_size(16)));
using V4d = double __attribute__((vector_size(32)));
using V4l = std::int64_t __attribute__((vector_size(32)));

// Bit pattern type of a lane type.
template <class V>
struct TLaneTypes;
template <>
struct TLaneTypes<double>
{
    using Bits = std::int64_t;
};
template <>
struct TLaneTypes<V2d>
{
    using Bits = V2l;
};
template <>
struct TLaneTypes<V4d>
{
    using Bits = V4l;
};

template <class V>
using TBits = typename TLaneTypes<V>::Bits;

// The bits of `v` as type To of the same size. Vectors use GCC's vector
// cast (a reinterpretation), which sanitised builds handle where they trip
// over std::bit_cast of a vector.
template <class To, class From>
[[gnu::always_inline]] inline To BitCast(From v)
{
    static_assert(sizeof(To) == sizeof(From));
    if constexpr (sizeof(From) == sizeof(double))
        return std::bit_cast<To>(v);
    else
        return (To)v;
}

// All bits set where `condition` holds, else none: a comparison's mask on
// vectors, from a bool for one value (so that a select by bits needs no branch).
template <class Bits, class M>
[[gnu::always_inline]] inline Bits MaskBits(M condition)
{
    if constexpr (sizeof(Bits) == sizeof(std::int64_t))
        return -static_cast<std::int64_t>(condition);
    else
        return condition;
}

// `c` in every lane.
template <class V>
[[gnu::always_inline]] inline V Splat(double c)
{
    if constexpr (sizeof(V) == sizeof(double))
        return c;
    else
        return c - V{};
}

namespace Detail
{

constexpr double kTwo52 = 4503599627370496.0;
// Added and taken away again, it rounds a value below 2^51 in magnitude to
// the nearest integer, which then stands in the low bits of the sum.
constexpr double kRoundShift = 1.5 * kTwo52;
constexpr std::int64_t kMantissaBits = 0x000FFFFFFFFFFFFF;
constexpr std::int64_t kOneBits = 0x3FF0000000000000;
constexpr std::int64_t kTwo52Bits = 0x4330000000000000;
constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kLn2 = 0.6931471805599453;
// log2(m) = 2 / ln 2 (t + t^3 / 3 + t^5 / 5 + ...) with t = (m - 1) / (m + 1),
// |t| <= 0.172: six terms leave 3e-11 of log2(m).
constexpr double kLog2Scale = 2.0 / kLn2;
// 2^f = sum of (f ln 2)^k / k! for |f| <= 1/2: up to k = 9 leaves 7e-12.
constexpr int kExpDegree = 9;
constexpr auto kExpCoefficients = []
{
    struct
    {
        double c[kExpDegree + 1];
    } table{};
    table.c[0] = 1.0;
    for (int k = 1; k <= kExpDegree; ++k)
        table.c[k] = table.c[k - 1] * kLn2 / k;
    return table;
}();

} // namespace Detail

// log2(q) for a positive normal q.
template <class V>
[[gnu::always_inline]] inline V Log2(V q)
{
    using namespace Detail;
    using Bits = TBits<V>;
    // q = 2^e m with m in [sqrt(1/2), sqrt(2)); e exactly, from the exponent field.
    const Bits bits = BitCast<Bits>(q);
    const V fraction = BitCast<V>((bits & kMantissaBits) | kOneBits);
    const V biased = BitCast<V>((bits >> 52) | kTwo52Bits) - Splat<V>(kTwo52);
    // Above sqrt(2), m = fraction / 2 and e one more: the exponent field
    // lowered by one, and 1 taken off the bias, selected by bits.
    const Bits high = MaskBits<Bits>(fraction > Splat<V>(kSqrt2));
    const V m = BitCast<V>(BitCast<Bits>(fraction) - (high & (std::int64_t{1} << 52)));
    const V e = biased - (Splat<V>(1023.0) - BitCast<V>(high & kOneBits));

    const V t = (m - Splat<V>(1.0)) / (m + Splat<V>(1.0));
    // The polynomials in Estrin's form: short chains of dependent steps.
    const V t2 = t * t;
    const V t4 = t2 * t2;
    const V t8 = t4 * t4;
    const V s0 = Splat<V>(kLog2Scale) + Splat<V>(kLog2Scale / 3.0) * t2;
    const V s1 = Splat<V>(kLog2Scale / 5.0) + Splat<V>(kLog2Scale / 7.0) * t2;
    const V s2 = Splat<V>(kLog2Scale / 9.0) + Splat<V>(kLog2Scale / 11.0) * t2;
    return e + t * ((s0 + s1 * t4) + s2 * t8);
}

// 2^y, with y taken into [-200, 200].
template <class V>
[[gnu::always_inline]] inline V Exp2(V y)
{
    using namespace Detail;
    using Bits = TBits<V>;
    y = y < Splat<V>(-200.0) ? Splat<V>(-200.0) : y;
    y = y > Splat<V>(200.0) ? Splat<V>(200.0) : y;
    // 2^y = 2^n 2^f, n the nearest integer and |f| <= 1/2.
    const V shifted = y + Splat<V>(kRoundShift);
    const V f = y - (shifted - Splat<V>(kRoundShift));
    const auto& c = kExpCoefficients.c;
    const V f2 = f * f;
    const V f4 = f2 * f2;
    const V f8 = f4 * f4;
    const V e01 = Splat<V>(c[0]) + Splat<V>(c[1]) * f;
    const V e23 = Splat<V>(c[2]) + Splat<V>(c[3]) * f;
    const V e45 = Splat<V>(c[4]) + Splat<V>(c[5]) * f;
    const V e67 = Splat<V>(c[6]) + Splat<V>(c[7]) * f;
    const V e89 = Splat<V>(c[8]) + Splat<V>(c[9]) * f;
    const V poly = ((e01 + e23 * f2) + (e45 + e67 * f2) * f4) + e89 * f8;
    const Bits n = BitCast<Bits>(shifted) - BitCast<Bits>(Splat<V>(kRoundShift));
    return poly * BitCast<V>((n + 1023) << 52);
}

// q^p; see the file comment.
template <class V>
[[gnu::always_inline]] inline V Pow(V q, V p)
{
    return Exp2(p * Log2(q));
}

// std::trunc on lanes: the integer part, sign kept (-0.3 gives -0), values
// beyond 2^52 and NaN unchanged.
template <class V>
[[gnu::always_inline]] inline V Trunc(V v)
{
    using namespace Detail;
    using Bits = TBits<V>;
    const Bits bits = BitCast<Bits>(v);
    const Bits sign = bits & std::numeric_limits<std::int64_t>::min();
    const V a = BitCast<V>(bits & std::numeric_limits<std::int64_t>::max());
    V r = (a + Splat<V>(kTwo52)) - Splat<V>(kTwo52);
    r = r > a ? r - Splat<V>(1.0) : r;
    r = a < Splat<V>(kTwo52) ? r : a;
    return BitCast<V>(BitCast<Bits>(r) | sign);
}

template <class V>
[[gnu::always_inline]] inline V Abs(V v)
{
    return BitCast<V>(BitCast<TBits<V>>(v) & std::numeric_limits<std::int64_t>::max());
}

} // namespace Orvel::Audio::DSP::Algorithm::Lanes
