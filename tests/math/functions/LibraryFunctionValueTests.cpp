// Values of every library curve and surface, evaluated through objects that the
// class registry creates by identifier, so a row also proves the registration.
#include "math/functions/BinaryFunctions.h"
#include "math/functions/ScalarFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>

#include "core/objects/ObjectsFactory.h"

namespace
{
namespace FL = Orvel::Math::FunctionsLibrary;
using Orvel::Math::IBinaryFunction;
using Orvel::Math::IFunction;
using Orvel::Math::TBinaryFunction;
using Orvel::Math::TFunction;
using Orvel::Runtime::CreateRuntimeObjectAs;
using Orvel::Runtime::TypeIdOf;

// Infinite arguments and results check the limits of the curves, such as Exp at minus infinity
// giving 0 and Log at 0 giving minus infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();
// NaN compares unequal to everything, itself included, so rows that expect it depend on the
// separate NaN test in Matches.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = std::numbers::pi;
// Tolerance of -1: bit-exact, with the sign of zero and NaN-ness compared too.
constexpr double kExact = -1.0;
// Relative tolerance of rows whose value comes from the platform's libm.
constexpr double kLibm = 1e-14;

// One row is one evaluation: which class to create, its arguments, the expected result and how
// closely the result must agree.
struct SValueCase
{
    // Identifier handed to the class registry. The coverage test also uses it to tell classes
    // apart.
    const char* classId;
    // Used only in the failure trace; the object is found by classId.
    const char* name;
    // 1 or 2. It selects the interface the object is created as, so a wrong number would request
    // an interface that the class does not have.
    int arity;
    double x;
    // Rows for one variable put 0 here, and it is neither passed on nor printed for them.
    double y;
    double expected;
    // A negative value selects the exact comparison. Otherwise it is a relative bound that turns
    // absolute for expected values below 1 in magnitude.
    double tolerance;
};

// Fills the first three fields of a row from one function name. The class is the template
// instantiated on the function's address, so a misspelt name fails to compile, and the arity
// always fits the template.
#define F1(Name) TypeIdOf<TFunction<&FL::Name>>(), #Name, 1
// The same for two variables, with the other template and an arity of 2. Both macros are undefined
// after the table because their short names could clash with later code.
#define F2(Name) TypeIdOf<TBinaryFunction<&FL::Name>>(), #Name, 2

// Several rows pin results that differ from a plain library call or comparison. Ceil(-0.5) gives 0
// with a positive sign, SquareRoot gives 0 for negative numbers and NaN, and Equality gives 1 when
// one side is NaN. Max and Min return the second argument when the comparison cannot decide:
// Max(NaN, 3) is 3, Max(3, NaN) is NaN and Max(0, -0) is -0. BitValue cuts fractions off, so a
// second argument of 0.9 acts as 0. Changing the form of a comparison can therefore break rows
// although ordinary numbers still agree.
const SValueCase kValueCases[] = {
    // Functions of one variable (y unused).
    {F1(Abs), -3.0, 0, 3.0, kExact},
    {F1(Abs), -0.0, 0, 0.0, kExact},
    {F1(Abs), -kInf, 0, kInf, kExact},
    {F1(Abs), kNaN, 0, kNaN, kExact},
    {F1(Ceil), 3.0, 0, 3.0, kExact},
    {F1(Ceil), 2.1, 0, 3.0, kExact},
    {F1(Ceil), -2.5, 0, -2.0, kExact},
    {F1(Ceil), -0.5, 0, 0.0, kExact},
    {F1(Ceil), -0.0, 0, -0.0, kExact},
    {F1(Ceil), kInf, 0, kInf, kExact},
    {F1(Ceil), -kInf, 0, -kInf, kExact},
    {F1(Ceil), kNaN, 0, kNaN, kExact},
    {F1(Ceil), 1e19, 0, 1e19, kExact},
    {F1(Ceil), -1e300, 0, -1e300, kExact},
    {F1(Ceil), 4503599627370495.5, 0, 4503599627370496.0, kExact},
    {F1(Cos), 0.0, 0, 1.0, kExact},
    {F1(Cos), kPi, 0, -1.0, kLibm},
    {F1(Cos), kInf, 0, kNaN, kExact},
    {F1(Cosh), 1.0, 0, 1.5430806348152437, kLibm},
    {F1(Cosh), -kInf, 0, kInf, kExact},
    {F1(Exp), 0.0, 0, 1.0, kExact},
    {F1(Exp), 1.0, 0, std::numbers::e, kLibm},
    {F1(Exp), -kInf, 0, 0.0, kExact},
    {F1(Exp), 1000.0, 0, kInf, kExact},
    {F1(Floor), -2.5, 0, -3.0, kExact},
    {F1(Floor), 2.5, 0, 2.0, kExact},
    {F1(Floor), -0.3, 0, -1.0, kExact},
    {F1(Floor), -0.0, 0, -0.0, kExact},
    {F1(Floor), 3.0, 0, 3.0, kExact},
    {F1(Floor), -kInf, 0, -kInf, kExact},
    {F1(Floor), kNaN, 0, kNaN, kExact},
    {F1(Floor), 1e19, 0, 1e19, kExact},
    {F1(Floor), -9223372036854775808.0, 0, -9223372036854775808.0, kExact},
    {F1(FromdB), 0.0, 0, 1.0, kExact},
    {F1(FromdB), 20.0, 0, 10.0, kLibm},
    {F1(FromdB), -20.0, 0, 0.1, kLibm},
    {F1(FromdB), -kInf, 0, 0.0, kExact},
    {F1(Identity), -0.0, 0, -0.0, kExact},
    {F1(Identity), 1e300, 0, 1e300, kExact},
    {F1(Identity), kNaN, 0, kNaN, kExact},
    {F1(Log), 1.0, 0, 0.0, kExact},
    {F1(Log), 0.0, 0, -kInf, kExact},
    {F1(Log), -1.0, 0, kNaN, kExact},
    {F1(Log), std::numbers::e, 0, 1.0, kLibm},
    {F1(Negate), 0.0, 0, -0.0, kExact},
    {F1(Negate), -0.0, 0, 0.0, kExact},
    {F1(Negate), kInf, 0, -kInf, kExact},
    {F1(NormExp1), 0.0, 0, 0.0, kExact},
    {F1(NormExp1), 1.0, 0, 1.0, kLibm},
    {F1(NormExp1), 0.5, 0, (std::sqrt(11.0) - 1.0) * 0.1, kLibm},
    {F1(NormExp2), 0.0, 0, 0.0, kExact},
    {F1(NormExp2), 1.0, 0, 1.0, kLibm},
    {F1(NormExp3), 0.0, 0, 0.0, kExact},
    {F1(NormExp3), 1.0, 0, 1.0, kLibm},
    {F1(NormExp), 0.0, 0, 0.0, kExact},
    {F1(NormExp), 1.0, 0, 1.0, kLibm},
    {F1(NormExp), 0.5, 0, std::numbers::sqrt2 - 1.0, kLibm},
    {F1(NormLog1), 0.0, 0, 0.0, kExact},
    {F1(NormLog1), 1.0, 0, 1.0, kExact},
    {F1(NormLog1), -0.1, 0, -kInf, kExact},
    {F1(NormLog1), -0.2, 0, kNaN, kExact},
    {F1(NormLog2), 0.0, 0, 0.0, kExact},
    {F1(NormLog2), 1.0, 0, 1.0, kExact},
    {F1(NormLog2), -0.01, 0, -kInf, kExact},
    {F1(NormLog3), 0.0, 0, 0.0, kExact},
    {F1(NormLog3), 1.0, 0, 1.0, kExact},
    {F1(NormLog3), -0.001, 0, -kInf, kExact},
    {F1(NormLog), 0.0, 0, 0.0, kExact},
    {F1(NormLog), 1.0, 0, 1.0, kExact},
    {F1(NormLog), -1.0, 0, -kInf, kExact},
    {F1(NormLog), -2.0, 0, kNaN, kExact},
    {F1(NormSymSquare), 0.5, 0, 0.5, kExact},
    {F1(NormSymSquare), 0.0, 0, 0.0, kExact},
    {F1(NormSymSquare), 0.25, 0, 0.375, kExact},
    {F1(NormSymSquare), 0.75, 0, 0.625, kExact},
    {F1(NormSymSquare), 1.0, 0, 1.0, kExact},
    {F1(NormSymSquareRoot), 0.375, 0, 0.25, kExact},
    {F1(NormSymSquareRoot), 0.625, 0, 0.75, kExact},
    {F1(NormSymSquareRoot), 0.0, 0, 0.0, kExact},
    {F1(NormSymSquareRoot), 1.0, 0, 1.0, kExact},
    {F1(Not), 0.0, 0, 1.0, kExact},
    {F1(Not), -0.0, 0, 1.0, kExact},
    {F1(Not), kNaN, 0, 1.0, kExact},
    {F1(Not), 1e-300, 0, 0.0, kExact},
    {F1(Not), -5.0, 0, 0.0, kExact},
    {F1(Round), 0.5, 0, 1.0, kExact},
    {F1(Round), -0.5, 0, -1.0, kExact},
    {F1(Round), 2.5, 0, 3.0, kExact},
    {F1(Round), -2.5, 0, -3.0, kExact},
    {F1(Round), 0.49, 0, 0.0, kExact},
    {F1(Round), 0.0, 0, 0.0, kExact},
    {F1(Round), 2147483646.4, 0, 2147483646.0, kExact},
    // Outside the int range: saturated; NaN gives 0.
    {F1(Round), 1e10, 0, 2147483647.0, kExact},
    {F1(Round), -1e10, 0, -2147483648.0, kExact},
    {F1(Round), kInf, 0, 2147483647.0, kExact},
    {F1(Round), -kInf, 0, -2147483648.0, kExact},
    {F1(Round), kNaN, 0, 0.0, kExact},
    {F1(SignedSquare), -3.0, 0, -9.0, kExact},
    {F1(SignedSquare), 3.0, 0, 9.0, kExact},
    {F1(SignedSquare), 1e200, 0, kInf, kExact},
    {F1(SignedSquareRoot), -4.0, 0, -2.0, kExact},
    {F1(SignedSquareRoot), 4.0, 0, 2.0, kExact},
    {F1(SignedSquareRoot), -0.0, 0, -0.0, kExact},
    {F1(Sin), -0.0, 0, -0.0, kExact},
    {F1(Sin), kPi / 2.0, 0, 1.0, kLibm},
    {F1(Sin), -kInf, 0, kNaN, kExact},
    {F1(Sinh), 1.0, 0, 1.1752011936438014, kLibm},
    {F1(Sinh), -kInf, 0, -kInf, kExact},
    {F1(Square), -3.0, 0, 9.0, kExact},
    {F1(Square), 1e200, 0, kInf, kExact},
    {F1(SquareRoot), 4.0, 0, 2.0, kExact},
    {F1(SquareRoot), -4.0, 0, 0.0, kExact},
    {F1(SquareRoot), kNaN, 0, 0.0, kExact},
    {F1(SquareRoot), -kInf, 0, 0.0, kExact},
    {F1(SquareRoot), kInf, 0, kInf, kExact},
    {F1(Tan), kPi / 4.0, 0, 1.0, kLibm},
    {F1(Tan), -0.0, 0, -0.0, kExact},
    {F1(Tanh), 0.5, 0, 0.46211715726000974, kLibm},
    {F1(Tanh), kInf, 0, 1.0, kExact},
    {F1(Tanh), -kInf, 0, -1.0, kExact},
    {F1(TodB), 10.0, 0, 20.0, kExact},
    {F1(TodB), 1.0, 0, 0.0, kExact},
    {F1(TodB), 0.5, 0, -6.020599913279624, kLibm},
    {F1(TodB), 0.0, 0, -kInf, kExact},
    {F1(TodB), -1.0, 0, kNaN, kExact},

    // Functions of two variables.
    {F2(And), 2.0, -3.0, 1.0, kExact},
    {F2(And), 0.0, 5.0, 0.0, kExact},
    {F2(And), -0.0, 5.0, 0.0, kExact},
    {F2(And), kNaN, 1.0, 0.0, kExact},
    {F2(And), 1.0, kNaN, 0.0, kExact},
    {F2(Average), 1.0, 2.0, 1.5, kExact},
    {F2(Average), 1e308, 1e308, kInf, kExact}, // the sum overflows before the halving
    {F2(Average), kInf, -kInf, kNaN, kExact},
    {F2(BitValue), 6.0, 1.0, 1.0, kExact},
    {F2(BitValue), 5.0, 1.0, 0.0, kExact},
    {F2(BitValue), 8.0, 4.0, 1.0, kExact},
    {F2(BitValue), 7.0, 0.0, 0.0, kExact},
    {F2(BitValue), -1.0, 5.0, 1.0, kExact},
    {F2(BitValue), 7.0, 0.9, 0.0, kExact},
    {F2(BitValue), 7.0, -0.9, 0.0, kExact},
    {F2(BitValue), 6.9, 1.9, 1.0, kExact},
    // Twice 2^30 wraps to the int minimum, widened with its sign: bits 31 and up.
    {F2(BitValue), 2147483648.0, 1073741824.0, 1.0, kExact},
    {F2(BitValue), 1073741824.0, 1073741824.0, 0.0, kExact},
    // Out of range and NaN: saturated to the bounds, NaN as 0.
    {F2(BitValue), kNaN, 1.0, 0.0, kExact},
    {F2(BitValue), 6.0, kNaN, 0.0, kExact},
    {F2(BitValue), kInf, 1.0, 1.0, kExact},
    {F2(BitValue), -kInf, 1.0, 0.0, kExact},
    {F2(BitValue), 1e30, 1.0, 1.0, kExact},
    {F2(BitValue), 6.0, 1e10, 1.0, kExact},
    {F2(BitValue), 1.0, 1e10, 0.0, kExact},
    {F2(Difference), 3.0, 4.0, -1.0, kExact},
    {F2(Difference), -0.0, 0.0, -0.0, kExact},
    {F2(Difference), kInf, kInf, kNaN, kExact},
    {F2(Distance), 3.0, -4.0, 7.0, kExact},
    {F2(Distance), -0.0, 0.0, 0.0, kExact},
    {F2(Division), 1.0, 0.0, kInf, kExact},
    {F2(Division), -1.0, 0.0, -kInf, kExact},
    {F2(Division), 1.0, -0.0, -kInf, kExact},
    {F2(Division), 0.0, 0.0, kNaN, kExact},
    {F2(Division), 6.0, 3.0, 2.0, kExact},
    {F2(Equality), 1.0, 1.0, 1.0, kExact},
    {F2(Equality), 0.0, -0.0, 1.0, kExact},
    {F2(Equality), 1.0, 2.0, 0.0, kExact},
    {F2(Equality), kNaN, 1.0, 1.0, kExact},
    {F2(Equality), 1.0, kNaN, 1.0, kExact},
    {F2(GreaterThan), 2.0, 1.0, 1.0, kExact},
    {F2(GreaterThan), 1.0, 1.0, 0.0, kExact},
    {F2(GreaterThan), kNaN, 1.0, 0.0, kExact},
    {F2(GreaterThan), 1.0, kNaN, 0.0, kExact},
    {F2(GreaterThanEqual), 1.0, 1.0, 1.0, kExact},
    {F2(GreaterThanEqual), 0.0, 1.0, 0.0, kExact},
    {F2(GreaterThanEqual), kNaN, 1.0, 0.0, kExact},
    {F2(LowerThan), 1.0, 2.0, 1.0, kExact},
    {F2(LowerThan), 2.0, 2.0, 0.0, kExact},
    {F2(LowerThan), kNaN, 1.0, 0.0, kExact},
    {F2(LowerThanEqual), 2.0, 2.0, 1.0, kExact},
    {F2(LowerThanEqual), 3.0, 2.0, 0.0, kExact},
    {F2(LowerThanEqual), 1.0, kNaN, 0.0, kExact},
    {F2(Max), 1.0, 2.0, 2.0, kExact},
    {F2(Max), 2.0, 1.0, 2.0, kExact},
    {F2(Max), 0.0, -0.0, -0.0, kExact},
    {F2(Max), kNaN, 3.0, 3.0, kExact},
    {F2(Max), 3.0, kNaN, kNaN, kExact},
    {F2(Min), 1.0, 2.0, 1.0, kExact},
    {F2(Min), -0.0, 0.0, 0.0, kExact},
    {F2(Min), kNaN, 3.0, 3.0, kExact},
    {F2(Min), 3.0, kNaN, kNaN, kExact},
    {F2(Module), 3.0, 4.0, 5.0, kExact},
    {F2(Module), -3.0, -4.0, 5.0, kExact},
    {F2(Module), 1e200, 1e200, kInf, kExact},
    {F2(Modulo), 7.0, 3.0, 1.0, kExact},
    {F2(Modulo), -7.0, 3.0, -1.0, kExact},
    {F2(Modulo), 7.0, -3.0, 1.0, kExact},
    {F2(Modulo), 5.5, 2.0, 1.5, kExact},
    {F2(Modulo), -0.0, 3.0, -0.0, kExact},
    {F2(Modulo), 7.0, 0.0, kNaN, kExact},
    {F2(Modulo), kInf, 2.0, kNaN, kExact},
    {F2(NotEqual), 1.0, 2.0, 1.0, kExact},
    {F2(NotEqual), 1.0, 1.0, 0.0, kExact},
    {F2(NotEqual), 0.0, -0.0, 0.0, kExact},
    {F2(NotEqual), kNaN, 1.0, 0.0, kExact},
    {F2(Or), 0.0, 0.0, 0.0, kExact},
    {F2(Or), 0.0, 1e-300, 1.0, kExact},
    {F2(Or), -0.0, 1.0, 1.0, kExact},
    {F2(Or), kNaN, 0.0, 0.0, kExact},
    {F2(Or), kNaN, kNaN, 0.0, kExact},
    {F2(Power), 0.0, 0.0, 1.0, kExact},
    {F2(Power), -8.0, 1.0 / 3.0, kNaN, kExact},
    {F2(Power), 0.0, -1.0, kInf, kExact},
    {F2(Power), 2.0, 10.0, 1024.0, kExact},
    {F2(Power), kNaN, 0.0, 1.0, kExact},
    {F2(Product), 3.0, 4.0, 12.0, kExact},
    {F2(Product), -0.0, 5.0, -0.0, kExact},
    {F2(Product), 0.0, kInf, kNaN, kExact},
    {F2(Sum), 2.0, 3.0, 5.0, kExact},
    {F2(Sum), -0.0, -0.0, -0.0, kExact},
    {F2(Sum), -0.0, 0.0, 0.0, kExact},
    {F2(Sum), kInf, -kInf, kNaN, kExact},
    {F2(X), 4.0, 9.0, 4.0, kExact},
    {F2(X), -0.0, kNaN, -0.0, kExact},
    {F2(Y), 4.0, 9.0, 9.0, kExact},
    {F2(Y), kNaN, -0.0, -0.0, kExact},
};

#undef F1
#undef F2

::testing::AssertionResult Matches(double actual, double expected, double tolerance)
{
    // The sign of the tolerance picks the mode, so no separate flag is needed in the rows.
    if (tolerance < 0.0)
    {
        // NaN needs its own test because NaN == NaN is false, and its sign is not compared. The
        // sign bits are compared for the rest because 0.0 == -0.0 is true: without them Negate(0)
        // could return either zero unnoticed.
        const bool same = std::isnan(expected)
                              ? std::isnan(actual)
                              : actual == expected && std::signbit(actual) == std::signbit(expected);
        // An exact mismatch falls through to the failure at the end; the tolerance branch is never
        // tried for it. In that branch the scale is at least 1, so an expected 0.1 may be off by
        // 1e-14 and an expected 10 by 1e-13. Rows that expect an infinity or NaN need kExact,
        // since infinity minus infinity is NaN and then fails the bound.
        if (same)
            return ::testing::AssertionSuccess();
    }
    else if (std::fabs(actual - expected) <= tolerance * std::fmax(1.0, std::fabs(expected)))
        return ::testing::AssertionSuccess();
    // The message carries just the actual value. The expected one comes from the trace that the
    // calling test sets up for the row.
    return ::testing::AssertionFailure() << "got " << actual << (std::signbit(actual) ? " (sign set)" : "");
}

TEST(LibraryFunctionValueTest, EveryClassMatchesItsValueTableIncludingNaNZeroSignAndInfinities)
{
    // A new object is created for each row, so no state can pass from one evaluation to the next.
    for (const SValueCase& c : kValueCases)
    {
        // The rows share the same assertions, so this trace is what identifies the failing one.
        // The second argument is printed for two-variable functions only.
        SCOPED_TRACE(testing::Message()
                     << c.name << "(" << c.x << (c.arity == 2 ? ", " + std::to_string(c.y) : "")
                     << ") expected " << c.expected);
        // Declared outside the branches so that one comparison below serves both arities.
        double actual = 0.0;
        if (c.arity == 1)
        {
            // The registry hands back an object that the caller owns, and the unique_ptr frees it
            // at the end of the branch.
            const std::unique_ptr<IFunction> f(CreateRuntimeObjectAs<IFunction>(c.classId));
            // A class that cannot be created ends the whole test here, because f is used on the
            // next line. The rows after it are then not evaluated.
            ASSERT_NE(f, nullptr);
            actual = f->Evaluate(c.x);
        }
        else
        {
            // The arity-2 rows go through the two-variable interface. Evaluating through it checks
            // the registered class itself, not just the free function behind it.
            const std::unique_ptr<IBinaryFunction> f(CreateRuntimeObjectAs<IBinaryFunction>(c.classId));
            ASSERT_NE(f, nullptr);
            actual = f->Evaluate(c.x, c.y);
        }
        // A wrong value is recorded without stopping, so one run lists all mismatching rows.
        EXPECT_TRUE(Matches(actual, c.expected, c.tolerance));
    }
}

TEST(LibraryFunctionValueTest, TableCoversEveryLibraryClass)
{
    // Sets count a class once however many rows it has. Strings are stored so that identifiers are
    // compared by content and not by pointer.
    std::set<std::string> unary;
    std::set<std::string> binary;
    for (const SValueCase& c : kValueCases)
        (c.arity == 1 ? unary : binary).insert(c.classId);
    // The totals are literals. Adding a class to the table means raising the matching number, and
    // losing the last row of a class, or two classes sharing an identifier, lowers the count and
    // fails.
    EXPECT_EQ(unary.size(), 31u);
    EXPECT_EQ(binary.size(), 22u);
}

TEST(LibraryFunctionValueTest, InversePairsUndoEachOtherOnTheUnitInterval)
{
    // Plain function pointers are enough here because the pairing concerns the formulas; creation
    // through the registry is tested above.
    struct SPair
    {
        const char* name;
        // Both members of a pair must map the unit interval to values the other accepts, since the
        // test applies them in both orders.
        double (*forward)(double);
        double (*inverse)(double);
    };
    const SPair pairs[] = {
        {"NormLog1", FL::NormLog1, FL::NormExp1},
        {"NormLog2", FL::NormLog2, FL::NormExp2},
        {"NormLog3", FL::NormLog3, FL::NormExp3},
        {"NormLog", FL::NormLog, FL::NormExp},
        {"NormSymSquare", FL::NormSymSquare, FL::NormSymSquareRoot},
        {"SignedSquare", FL::SignedSquare, FL::SignedSquareRoot},
        {"FromdB", FL::FromdB, FL::TodB},
    };
    for (const SPair& p : pairs)
    {
        // The step of 0.125 is exact in binary, so the loop meets 0, 0.5 and 1 without drift and
        // includes the end point. A step of 0.1 would accumulate rounding and could miss 1.
        for (double x = 0.0; x <= 1.0; x += 0.125)
        {
            SCOPED_TRACE(testing::Message() << p.name << " at " << x);
            // For NormSymSquare, 0.25 goes to 0.375 and its inverse leads back to 0.25.
            EXPECT_NEAR(p.inverse(p.forward(x)), x, 1e-12);
            // The reverse order is a separate condition. At 0 the decibel pair passes through
            // minus infinity: TodB(0) is -infinity and FromdB turns that back into 0.
            EXPECT_NEAR(p.forward(p.inverse(x)), x, 1e-12);
        }
    }
    // The loop covers no negative x, so the sign is checked here: -0.75 becomes -0.5625, and the
    // root must restore the minus.
    EXPECT_NEAR(FL::SignedSquareRoot(FL::SignedSquare(-0.75)), -0.75, 1e-15);
}

TEST(LibraryFunctionValueTest, NormalizeInRangeDividesOnlyByANonEmptyRange)
{
    // The bounds are equal, so the offset 5 - 2 = 3 is returned undivided instead of an infinity.
    EXPECT_EQ(FL::NormalizeInRange(5.0, 2.0, 2.0), 3.0);
    // An ordinary range: (3 - 2) / (4 - 2) = 0.5.
    EXPECT_EQ(FL::NormalizeInRange(3.0, 2.0, 4.0), 0.5);
    // Reversed bounds are still divided: (1 - 4) / (2 - 4) = 1.5. The result is not clamped to 1
    // either.
    EXPECT_EQ(FL::NormalizeInRange(1.0, 4.0, 2.0), 1.5);
}

} // namespace
