#include "math/functions/FunctionsLibrary.h"

#include <cmath>
#include <cstdint>

#include "core/base/NumericCast.h"

namespace Orvel::Math::FunctionsLibrary
{

namespace
{
// Magnitudes from here on have no fractional part and do not fit in an int64.
constexpr double kTwoPow63 = 9223372036854775808.0;

// Natural logarithms of the bases of the normalised curves, as std::log gives
// them; literals so that no static initialisation order is involved.
constexpr double kLn11 = 2.3978952727983707;
constexpr double kLn101 = 4.61512051684126;
constexpr double kLn1001 = 6.90875477931522;

double TruthValue(bool value)
{
    return value ? 1.0 : 0.0;
}

// 1 for x >= 0 (-0 included), -1 below 0 and for NaN.
double SignFactor(double x)
{
    return x >= 0.0 ? 1.0 : -1.0;
}
} // namespace

// Functions of one variable ----------------------------------------------------

double Abs(double x)
{
    return std::fabs(x);
}

double Ceil(double x)
{
    if (!(std::fabs(x) < kTwoPow63)) // also infinities and NaN
        return x;
    const auto t = static_cast<std::int64_t>(x);
    if (static_cast<double>(t) == x)
        return x;
    return std::signbit(x) ? static_cast<double>(t) : static_cast<double>(t + 1);
}

double Cos(double x)
{
    return std::cos(x);
}

double Cosh(double x)
{
    return std::cosh(x);
}

double Exp(double x)
{
    return std::exp(x);
}

double Floor(double x)
{
    if (!(std::fabs(x) < kTwoPow63))
        return x;
    const auto t = static_cast<std::int64_t>(x);
    if (static_cast<double>(t) == x)
        return x;
    return std::signbit(x) ? static_cast<double>(t - 1) : static_cast<double>(t);
}

double FromdB(double x)
{
    return std::pow(10.0, x * 0.05);
}

double Identity(double x)
{
    return x;
}

double Log(double x)
{
    return std::log(x);
}

double Negate(double x)
{
    return -x;
}

double NormExp1(double x)
{
    return (std::exp(kLn11 * x) - 1.0) * 0.1;
}

double NormExp2(double x)
{
    return (std::exp(kLn101 * x) - 1.0) * 0.01;
}

double NormExp3(double x)
{
    return (std::exp(kLn1001 * x) - 1.0) * 0.001;
}

double NormExp(double x)
{
    return std::exp(x * 0.6931471805599453) - 1.0;
}

double NormLog1(double x)
{
    return std::log(x * 10.0 + 1.0) / kLn11;
}

double NormLog2(double x)
{
    return std::log(x * 100.0 + 1.0) / kLn101;
}

double NormLog3(double x)
{
    return std::log(x * 1000.0 + 1.0) / kLn1001;
}

double NormLog(double x)
{
    return std::log(x + 1.0) * 1.4426950408889634;
}

double NormSymSquare(double x)
{
    const double d = x - 0.5;
    return d * d * SignFactor(d) * 2.0 + 0.5;
}

double NormSymSquareRoot(double x)
{
    const double h = (x - 0.5) * 0.5;
    const double s = SignFactor(h);
    return std::sqrt(s * h) * s + 0.5;
}

double Not(double x)
{
    return TruthValue(!IsTrue(x));
}

double Round(double x)
{
    const double shifted = x > 0.0 ? x + 0.5 : x - 0.5;
    return static_cast<double>(Core::SaturatingCast<std::int32_t>(shifted));
}

double SignedSquare(double x)
{
    return x * x * SignFactor(x);
}

double SignedSquareRoot(double x)
{
    const double s = SignFactor(x);
    return std::sqrt(s * x) * s;
}

double Sin(double x)
{
    return std::sin(x);
}

double Sinh(double x)
{
    return std::sinh(x);
}

double Square(double x)
{
    return x * x;
}

double SquareRoot(double x)
{
    return x > 0.0 ? std::sqrt(x) : 0.0;
}

double Tan(double x)
{
    return std::tan(x);
}

double Tanh(double x)
{
    return std::tanh(x);
}

double TodB(double x)
{
    return std::log10(x) * 20.0;
}

double NormalizeInRange(double x, double low, double high)
{
    const double range = high - low;
    return range != 0.0 ? (x - low) / range : x - low;
}

// Functions of two variables -----------------------------------------------------

double And(double x, double y)
{
    return TruthValue(IsTrue(x) && IsTrue(y));
}

double Average(double x, double y)
{
    return (x + y) * 0.5;
}

double BitValue(double x, double y)
{
    const auto bits = Core::SaturatingCast<std::int64_t>(x);
    const auto factor = Core::SaturatingCast<std::int32_t>(y);
    // Twice the factor, wrapping in 32 bits as the stored presets expect.
    const auto mask = static_cast<std::int32_t>(static_cast<std::uint32_t>(factor) * 2u);
    return TruthValue((bits & static_cast<std::int64_t>(mask)) != 0);
}

double Difference(double x, double y)
{
    return x - y;
}

double Distance(double x, double y)
{
    return std::fabs(x - y);
}

double Division(double x, double y)
{
    return x / y;
}

double Equality(double x, double y)
{
    return TruthValue(!(x < y || x > y));
}

double GreaterThan(double x, double y)
{
    return TruthValue(x > y);
}

double GreaterThanEqual(double x, double y)
{
    return TruthValue(x >= y);
}

double LowerThan(double x, double y)
{
    return TruthValue(x < y);
}

double LowerThanEqual(double x, double y)
{
    return TruthValue(x <= y);
}

double Max(double x, double y)
{
    return x > y ? x : y;
}

double Min(double x, double y)
{
    return x < y ? x : y;
}

double Module(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

double Modulo(double x, double y)
{
    return std::fmod(x, y);
}

double NotEqual(double x, double y)
{
    return TruthValue(x < y || x > y);
}

double Or(double x, double y)
{
    return TruthValue(IsTrue(x) || IsTrue(y));
}

double Power(double x, double y)
{
    return std::pow(x, y);
}

double Product(double x, double y)
{
    return x * y;
}

double Sum(double x, double y)
{
    return x + y;
}

double X(double x, double /*y*/)
{
    return x;
}

double Y(double /*x*/, double y)
{
    return y;
}

} // namespace Orvel::Math::FunctionsLibrary
