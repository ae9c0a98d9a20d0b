// Curves and surfaces built from formulas: variable names, the objects the
// builder chooses, and names that are not the variable.
#include "math/formula/FormulaBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "math/compound/FunctionsComposition.h"
#include "math/compound/IfFunction.h"

namespace
{
using namespace Orvel::Math;

TEST(FormulaCurveTest, TheVariableNameIsTheCurvesArgument)
{
    // The unique_ptr takes over the raw pointer at once, so an ASSERT that ends the test early
    // still frees the curve. 2 * 2 + 1 is exactly 5 in binary, so plain equality holds.
    const std::unique_ptr<IFunction> curve(CreateFunctionFromFormula("x * x + 1", "x"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->Evaluate(2.0), 5.0);

    const std::unique_ptr<IFunction> named(CreateFunctionFromFormula("2 * time - 1", "time"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Evaluate(3.0), 5.0);

    // A name that is not the variable makes this builder return null: x when the variable is t, x
    // when no variable is given, and X when the variable is x, because case counts.
    EXPECT_EQ(CreateFunctionFromFormula("x * x + 1", "t"), nullptr);
    EXPECT_EQ(CreateFunctionFromFormula("x", nullptr), nullptr);
    EXPECT_EQ(CreateFunctionFromFormula("X", "x"), nullptr);

    // "pi" is a constant even where a variable bears its name.
    const std::unique_ptr<IFunction> pi(CreateFunctionFromFormula("pi", "pi"));
    // At argument 1.0 a variable would give 1.0, so the result tells the constant from the
    // argument.
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->Evaluate(1.0), 3.141592653589793);
}

TEST(FormulaCurveTest, CallsAndPrefixOperatorsApplyToTheArgument)
{
    struct SCase
    {
        const char* text;
        double x;
        double value;
    };
    // "-x ^ 2" at 3 is (-3) ^ 2 = 9, so the prefix minus binds tighter than the power; the other
    // order would give -9. The min and max case at 3 is 1 + 3 = 4.
    const SCase cases[] = {
        {"sqrt(x)", 9.0, 3.0},      {"abs(-x)", 2.0, 2.0},       {"-x ^ 2", 3.0, 9.0},
        {"!x", 0.0, 1.0},           {"log(exp(x))", 1.5, 1.5},   {"min(x, 1) + max(x, 1)", 3.0, 4.0},
        {"tanh(x) - sinh(x) + cosh(x)", 0.0, 1.0},               {"x % 2", 7.0, 1.0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::unique_ptr<IFunction> curve(CreateFunctionFromFormula(c.text, "x"));
        ASSERT_NE(curve, nullptr);
        // Results such as log(exp(1.5)) may be off in the last bits, so the comparison allows a
        // few units of rounding.
        EXPECT_DOUBLE_EQ(curve->Evaluate(c.x), c.value);
    }

    const std::unique_ptr<IFunction> sqrt(CreateFunctionFromFormula("sqrt(x)", "x"));
    EXPECT_NE(dynamic_cast<CFunctionsComposition*>(sqrt.get()), nullptr);
}

TEST(FormulaCurveTest, NestedConditionalsNestAsValueIfFalse)
{
    const std::unique_ptr<IFunction> curve(CreateFunctionFromFormula("if(x > 1, 1, if(x < -1, -1, x))", "x"));
    ASSERT_NE(curve, nullptr);
    const auto* outer = dynamic_cast<const CFunctionsIf*>(curve.get());
    ASSERT_NE(outer, nullptr);
    // The pointer form of dynamic_cast yields null on a mismatch, so a wrong inner type fails here
    // without throwing.
    EXPECT_NE(dynamic_cast<const CFunctionsIf*>(&outer->GetValueIfFalse()), nullptr);
    EXPECT_EQ(curve->Evaluate(2.0), 1.0);
    // At -3 the outer test fails and the inner one holds, giving -1; at 0.5 both fail and x itself
    // comes through.
    EXPECT_EQ(curve->Evaluate(-3.0), -1.0);
    EXPECT_EQ(curve->Evaluate(0.5), 0.5);
}

TEST(FormulaSurfaceTest, XAndYFollowTheirNames)
{
    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> standard(
        CreateParametrizedBinaryFunctionFromFormula("x - y", "x", "y"));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetFunction()->Evaluate(3.0, 2.0), 1.0);

    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> swapped(
        CreateParametrizedBinaryFunctionFromFormula("x - y", "y", "x"));
    ASSERT_NE(swapped, nullptr);
    // Evaluate's first argument now belongs to y, so x - y is 2 - 3.
    EXPECT_EQ(swapped->GetFunction()->Evaluate(3.0, 2.0), -1.0);

    // One name for both: x wins, so "v" is the first argument.
    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> same(
        CreateParametrizedBinaryFunctionFromFormula("v * 10", "v", "v"));
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->GetFunction()->Evaluate(3.0, 2.0), 30.0);

    const std::unique_ptr<TIParametrizedFunction<IBinaryFunction>> composed(
        CreateParametrizedBinaryFunctionFromFormula("sqrt(x * y) + if(x > y, 1, 0)", "x", "y"));
    ASSERT_NE(composed, nullptr);
    EXPECT_EQ(composed->GetFunction()->Evaluate(8.0, 2.0), 5.0);
    // Exchanging the arguments leaves sqrt(16) = 4 alone and turns off the 1 from the conditional,
    // so 5 becomes 4.
    EXPECT_EQ(composed->GetFunction()->Evaluate(2.0, 8.0), 4.0);
}

} // namespace
