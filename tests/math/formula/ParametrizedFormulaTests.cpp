// Parametrised formulas: parameters of the three sorts, set by name, their
// values before they are set, and proxies that never share a target.
#include "math/formula/ParametrizedFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "math/functions/BinaryFunctions.h"
#include "math/functions/ConstantFunction.h"
#include "math/formula/FormulaBuilder.h"
#include "math/functions/FunctionProxy.h"
#include "math/compound/FunctionsCombination.h"
#include "math/compound/FunctionsComposition.h"
#include "math/functions/ScalarFunctions.h"

namespace
{
using namespace Orvel::Math;

// Owns the raw pointer that the CreateParametrized... functions hand back.
template<class T>
using TParametrized = std::unique_ptr<TIParametrizedFunction<T>>;

// Takes ownership of the iterator and deletes it on return. The names are copied into strings
// first, so the result does not depend on the iterator's life. A set drops order and repeats, so
// callers check which names are listed, not how often or in what sequence.
std::set<std::string> Names(Orvel::Core::IConstValueIterator<const char*>* iterator)
{
    const std::unique_ptr<Orvel::Core::IConstValueIterator<const char*>> owned(iterator);
    std::set<std::string> names;
    for (owned->First(); !owned->IsEnd(); owned->Next())
        names.insert(owned->GetCurrent());
    return names;
}

TEST(ParametrizedFormulaTest, EveryOccurrenceOfANameChangesTogether)
{
    const TParametrized<IFunction> curve(CreateParametrizedFunctionFromFormula("a * x + a", "x"));
    ASSERT_NE(curve, nullptr);
    // A constant parameter is 0 until it is set: 0 * 3 + 0 = 0.
    EXPECT_EQ(curve->GetFunction()->Evaluate(3.0), 0.0);
    EXPECT_TRUE(curve->SetConstantParameter("a", 2.0));
    // Both places must change: 2 * 3 + 2 = 8, whereas updating one alone would give 6 or 2.
    EXPECT_EQ(curve->GetFunction()->Evaluate(3.0), 8.0);

    const TParametrized<IConstant> constant(CreateParametrizedConstantFromFormula("gain * 2 + gain"));
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->SetConstantParameter("gain", 1.0));
    EXPECT_EQ(constant->GetFunction()->GetValue(), 3.0);
}

TEST(ParametrizedFormulaTest, NamesAreCaseSensitiveAndEachSortHasItsOwnNames)
{
    const TParametrized<IFunction> curve(CreateParametrizedFunctionFromFormula("Gain * 10 + gain + f(x) + f", "x"));
    ASSERT_NE(curve, nullptr);
    // f is listed here for its bare use and again among the functions for the call f(x). The
    // variable x is in neither list.
    EXPECT_EQ(Names(curve->CreateConstantParametersIterator()), (std::set<std::string>{"Gain", "gain", "f"}));
    EXPECT_EQ(Names(curve->CreateFunctionParametersIterator()), std::set<std::string>{"f"});
    EXPECT_TRUE(Names(curve->CreateBinaryFunctionParametersIterator()).empty());

    EXPECT_TRUE(curve->SetConstantParameter("Gain", 1.0));
    // Gain gives 1 * 10, the unset gain and the constant f give 0, and the unset call f(2) returns
    // its argument 2.
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 12.0);
    // Setting the constant f leaves the call f(x) the identity.
    EXPECT_TRUE(curve->SetConstantParameter("f", 100.0));
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 112.0);
    EXPECT_TRUE(curve->SetFunctionParameter("f", *GetSquareFunction()));
    // The argument is now 3, so the square gives 9, while the constant f keeps its 100 from
    // before.
    EXPECT_EQ(curve->GetFunction()->Evaluate(3.0), 10.0 + 9.0 + 100.0);
}

TEST(ParametrizedFormulaTest, UnusedNamesAndNullNamesChangeNothing)
{
    const TParametrized<IConstant> constant(CreateParametrizedConstantFromFormula("offset + shape(2) + mix(1, 3)"));
    ASSERT_NE(constant, nullptr);
    // offset counts as 0 and shape(2) as 2, so the unset mix(1, 3) supplies the remaining 2.
    EXPECT_EQ(constant->GetFunction()->GetValue(), 4.0);

    // A setter returns false for an unknown name, a null name, or a name that the formula uses as
    // another sort: shape is a one-argument function here, and offset a constant. The value is
    // read again afterwards to show that no refused call had an effect.
    EXPECT_FALSE(constant->SetConstantParameter("other", 5.0));
    EXPECT_FALSE(constant->SetConstantParameter(nullptr, 5.0));
    EXPECT_FALSE(constant->SetConstantParameter("shape", 5.0));
    EXPECT_FALSE(constant->SetFunctionParameter("offset", *GetSquareFunction()));
    EXPECT_FALSE(constant->SetFunctionParameter(nullptr, *GetSquareFunction()));
    EXPECT_FALSE(constant->SetBinaryFunctionParameter("shape", CConstantBinaryFunction(1.0)));
    EXPECT_EQ(constant->GetFunction()->GetValue(), 4.0);

    EXPECT_TRUE(constant->SetBinaryFunctionParameter("mix", CConstantBinaryFunction(10.0)));
    // 0 + 2 + 10: the constant surface replaces mix whatever its arguments are.
    EXPECT_EQ(constant->GetFunction()->GetValue(), 12.0);
}

TEST(ParametrizedFormulaTest, AFunctionParameterKeepsAClone)
{
    const TParametrized<IFunction> curve(CreateParametrizedFunctionFromFormula("shape(x) + 1", "x"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 3.0);

    // The source lives on the heap so that it can be changed and then destroyed while the curve is
    // still in use.
    auto source = std::make_unique<CConstantFunction>(5.0);
    EXPECT_TRUE(curve->SetFunctionParameter("shape", *source));
    source->SetValue(7.0);
    // 5 + 1, not 7 + 1: the parameter holds the value the source had when it was set.
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 6.0);
    source.reset();
    // With the source gone, a parameter that merely pointed at it would read freed memory here.
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 6.0);

    EXPECT_TRUE(curve->SetFunctionParameter("shape", *GetSquareFunction()));
    // A parameter can be set again; the square takes the place of the earlier clone, giving 4 + 1.
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 5.0);
}

TEST(ParametrizedFormulaTest, ProxiesOfOneNameSurviveRetargetingEachOther)
{
    // shape(x) + shape(x): a combination of two compositions, each ending in a proxy.
    const TParametrized<IFunction> curve(CreateParametrizedFunctionFromFormula("shape(x) + shape(x)", "x"));
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->SetFunctionParameter("shape", *GetSquareFunction()));

    const auto* sum = dynamic_cast<const CFunctionsCombination*>(curve->GetFunction());
    ASSERT_NE(sum, nullptr);
    const auto* first = dynamic_cast<const CFunctionsComposition*>(&sum->GetFunc1());
    ASSERT_NE(first, nullptr);
    auto* firstProxy = const_cast<CFunctionProxy*>(dynamic_cast<const CFunctionProxy*>(first->GetFunction(1)));
    ASSERT_NE(firstProxy, nullptr);

    // The first proxy drops its target; the second must still have one of its own.
    firstProxy->target.Set(GetCosFunction(), false);
    // The first term is now cos(0.5), and the second is still 0.5 * 0.5 = 0.25. A target shared by
    // both proxies would alter or invalidate the second term.
    EXPECT_DOUBLE_EQ(curve->GetFunction()->Evaluate(0.5), std::cos(0.5) + 0.25);
}

TEST(ParametrizedFormulaTest, AFormulaWithoutNamesHasNoParameters)
{
    const TParametrized<IBinaryFunction> surface(CreateParametrizedBinaryFunctionFromFormula("x * y + pi", "x", "y"));
    ASSERT_NE(surface, nullptr);
    // x and y are the variables and pi is a constant, so no name is left over to become a
    // parameter.
    EXPECT_TRUE(Names(surface->CreateConstantParametersIterator()).empty());
    EXPECT_TRUE(Names(surface->CreateFunctionParametersIterator()).empty());
    EXPECT_TRUE(Names(surface->CreateBinaryFunctionParametersIterator()).empty());
}

TEST(ParametrizedFormulaTest, NamesOtherThanTheVariableBecomeParameters)
{
    const TParametrized<IFunction> curve(CreateParametrizedFunctionFromFormula("x * x + 1", "t"));
    ASSERT_NE(curve, nullptr);
    // CreateFunctionFromFormula returns null for this same formula and variable; the parametrised
    // builder turns the unmatched x into a constant parameter instead.
    EXPECT_EQ(Names(curve->CreateConstantParametersIterator()), std::set<std::string>{"x"});
    EXPECT_EQ(curve->GetFunction()->Evaluate(2.0), 1.0);
    EXPECT_TRUE(curve->SetConstantParameter("x", 2.0));
    // The argument -7 is bound to t, which the formula does not use, so the result is 2 * 2 + 1
    // from the parameter alone.
    EXPECT_EQ(curve->GetFunction()->Evaluate(-7.0), 5.0);

    const TParametrized<IBinaryFunction> surface(
        CreateParametrizedBinaryFunctionFromFormula("scale(x, y) * k", "x", "y"));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->SetConstantParameter("k", 2.0));
    // The unset scale(1, 3) gives 2, as mix does above, and k doubles it. With the product in its
    // place the result is 3 * 2 = 6.
    EXPECT_EQ(surface->GetFunction()->Evaluate(1.0, 3.0), 4.0);
    EXPECT_TRUE(surface->SetBinaryFunctionParameter("scale", *GetProductBinaryFunction()));
    EXPECT_EQ(surface->GetFunction()->Evaluate(1.0, 3.0), 6.0);
}

} // namespace
