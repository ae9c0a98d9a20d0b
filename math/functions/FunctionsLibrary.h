#pragma once

// Plain functions of doubles: mapping curves for normalised positions, decibel
// conversions, rounding, trigonometry, arithmetic, comparisons and logic. Each
// is also offered as a stored curve or surface (math/LibraryFunctions.h).
//
// Results are in double precision and follow IEEE 754 outside a function's
// domain (NaN, infinities) unless a comment says otherwise. Truth values are
// exactly 1.0 and 0.0; a number counts as true when it is above or below 0, so
// +0, -0 and NaN are false.

namespace Orvel::Math
{

// True for numbers other than +0, -0 and NaN: the truth test of the library's
// logic functions and of conditional functions.
inline bool IsTrue(double value)
{
    return value < 0.0 || value > 0.0;
}

namespace FunctionsLibrary
{

// Functions of one variable ----------------------------------------------------

double Abs(double x); // Abs(-0) is +0
// Integers, -0, infinities, NaN and magnitudes of 2^63 or more are returned unchanged
// (so Floor(-0) and Ceil(-0) keep -0); Ceil of a value in (-1, 0) is +0.
double Ceil(double x);
double Cos(double x); // radians
double Cosh(double x);
double Exp(double x);
double Floor(double x);  // see Ceil
double FromdB(double x); // pow(10, x * 0.05): -inf dB gives 0
double Identity(double x);
double Log(double x);    // natural: Log(0) is -inf, negatives give NaN
double Negate(double x); // Negate(0) is -0
// Inverse pairs mapping [0, 1] onto itself: NormLog1/NormExp1 (base 11),
// NormLog2/NormExp2 (base 101), NormLog3/NormExp3 (base 1001), NormLog/NormExp
// (base 2), NormSymSquare/NormSymSquareRoot. Each sends 0 to 0 and 1 to 1.
double NormExp1(double x);
double NormExp2(double x);
double NormExp3(double x);
double NormExp(double x);
double NormLog1(double x);          // defined above -0.1 (-0.1 gives -inf)
double NormLog2(double x);          // defined above -0.01
double NormLog3(double x);          // defined above -0.001
double NormLog(double x);           // defined above -1
double NormSymSquare(double x);     // signed square around 0.5
double NormSymSquareRoot(double x); // signed square root around 0.5
double Not(double x);               // 1 for +0, -0 and NaN, else 0
// Nearest integer, halves away from zero, through a 32-bit integer: results
// beyond the int range saturate to its bounds and NaN gives 0.
double Round(double x);
double SignedSquare(double x);     // x * x, negated for x below 0 (-0 gives +0)
double SignedSquareRoot(double x); // sqrt(|x|) with the sign of x; NaN stays NaN
double Sin(double x);              // radians
double Sinh(double x);
double Square(double x);
double SquareRoot(double x); // negative arguments and NaN give 0
double Tan(double x);        // radians
double Tanh(double x);
double TodB(double x); // 20 * log10(x): 0 gives -inf, negatives NaN

// (x - low) / (high - low); with equal bounds x - low (no division).
double NormalizeInRange(double x, double low, double high);

// Functions of two variables -----------------------------------------------------

double And(double x, double y);     // NaN counts as false
double Average(double x, double y); // (x + y) * 0.5
// 1 when (x truncated to int64) AND m is not 0, where m = 2 * (y truncated to
// int32) in wrapping 32-bit arithmetic, widened with its sign: y = 1 tests the
// bit of value 2, y = 3 those of 2 and 4, and any y in (-1, 1) gives 0. Out of
// range arguments saturate to the bounds of their integer type; NaN counts as 0.
double BitValue(double x, double y);
double Difference(double x, double y);
double Distance(double x, double y); // |x - y|
double Division(double x, double y);
// The comparisons give 1.0 or 0.0. With a NaN operand Equality gives 1 and
// NotEqual 0 (they compare by "neither below nor above"); the ordering tests give 0.
double Equality(double x, double y);
double GreaterThan(double x, double y);
double GreaterThanEqual(double x, double y);
double LowerThan(double x, double y);
double LowerThanEqual(double x, double y);
// Max and Min return y whenever their comparison fails: for equal arguments
// (Max(+0, -0) is -0, Min(-0, +0) is +0) and for a NaN operand.
double Max(double x, double y);
double Min(double x, double y);
double Module(double x, double y); // sqrt(x * x + y * y), unscaled: overflows to inf early
double Modulo(double x, double y); // fmod: the sign of x; by 0 gives NaN
double NotEqual(double x, double y);
double Or(double x, double y);    // NaN counts as false
double Power(double x, double y); // pow
double Product(double x, double y);
double Sum(double x, double y);
double X(double x, double y);
double Y(double x, double y);

} // namespace FunctionsLibrary
} // namespace Orvel::Math
