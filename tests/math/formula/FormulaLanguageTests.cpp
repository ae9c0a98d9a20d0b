// The formula language as the builders see it: precedence and associativity,
// literals, keywords against names, calls, and the texts the grammar rejects,
// each text built as a constant and as a parametrised constant (unset
// parameters: value 0, function parameters the identity, binary-function
// parameters the average).
#include "math/formula/FormulaBuilder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvel::Math;

// One text with its result from both builders. They differ where the text holds an unknown name:
// "sin(q)" gives no constant, but as a parametrised constant q is 0 and the result is sin(0) = 0.
struct SFormulaCase
{
    const char* text;
    std::optional<double> constant;     // CreateConstantFromFormula; nullopt: no object
    std::optional<double> parametrised; // CreateParametrizedConstantFromFormula
};

// Operands are chosen so that another grouping gives another value. "2 ^ 3 ^ 2" groups from the
// left, 8 ^ 2 = 64, not 2 ^ 9 = 512. The sign binds before the power, so "-2 ^ 2" is 4. "3 < 2 <
// 1" is 0 < 1, hence 1. "1 or 0 and 0" is 1 because "and" binds first. Names are case-sensitive:
// "Sqrt(9)" is an unknown function, the identity, and gives 9. A skipped "@" at the end does no
// harm, but in "a @ b" it leaves two names side by side, which is rejected like "x y".
const SFormulaCase kFormulas[] = {
    // precedence and associativity
    {"1 + 2 * 3", 7.0, 7.0},
    {"(1 + 2) * 3", 9.0, 9.0},
    {"2 ^ 3 ^ 2", 64.0, 64.0},
    {"(2^3)^2", 64.0, 64.0},
    {"2 ^ (3 ^ 2)", 512.0, 512.0},
    {"10 - 4 - 3", 3.0, 3.0},
    {"12 / 3 / 2", 2.0, 2.0},
    {"-2 ^ 2", 4.0, 4.0},
    {"-(2 ^ 2)", -4.0, -4.0},
    {"2 * -3", -6.0, -6.0},
    {"-(-1)", 1.0, 1.0},
    {"7 % 3", 1.0, 1.0},
    {"2 + 7 % 4 * 2", 8.0, 8.0},
    {"1 + 2 < 4", 1.0, 1.0},
    {"3 < 2 < 1", 1.0, 1.0},
    {"2 < 1 == 3 < 2", 1.0, 1.0},
    {"1 or 0 and 0", 1.0, 1.0},
    {"x==1 or y<>2 and not z", std::nullopt, 1.0},
    // operators in both spellings
    {"2 = 2", 1.0, 1.0},
    {"2 == 3", 0.0, 0.0},
    {"2 != 2", 0.0, 0.0},
    {"2 <> 3", 1.0, 1.0},
    {"2 <= 2", 1.0, 1.0},
    {"2 >= 3", 0.0, 0.0},
    {"1 || 0", 1.0, 1.0},
    {"1 && 0", 0.0, 0.0},
    {"3 > 2 and 2 > 1", 1.0, 1.0},
    {"not 0", 1.0, 1.0},
    {"!0", 1.0, 1.0},
    {"!(1 > 0)", 0.0, 0.0},
    // literals and the one built-in name
    {".5", 0.5, 0.5},
    {".5 * 2", 1.0, 1.0},
    {"0012", 12.0, 12.0},
    {"true + true", 2.0, 2.0},
    {"false", 0.0, 0.0},
    {"2 * pi", 6.283185307179586, 6.283185307179586},
    {"PI", std::nullopt, 0.0},
    // calls
    {"if(1 > 2, 10, 20)", 20.0, 20.0},
    {"if(0, 1, if(1, 2, 3))", 2.0, 2.0},
    {"min(3, 4)", 3.0, 3.0},
    {"max(3, 4)", 4.0, 4.0},
    {"bitvalue(5, 2)", 1.0, 1.0},
    {"bitvalue(5, 1)", 0.0, 0.0},
    {"sqrt(9)", 3.0, 3.0},
    {"abs(-2)", 2.0, 2.0},
    {"exp(0)", 1.0, 1.0},
    {"round(2.5)", 3.0, 3.0},
    {"floor(-1.5) + ceil(1.2)", 0.0, 0.0},
    {"sin(q)", std::nullopt, 0.0},
    {"shape(3)", std::nullopt, 3.0},
    {"mix(2, 4)", std::nullopt, 3.0},
    {"if(1, 2)", std::nullopt, 1.5},
    {"Sqrt(9)", std::nullopt, 9.0},
    {"max(1, 2, 3)", std::nullopt, std::nullopt},
    {"foo(1, 2, 3)", std::nullopt, std::nullopt},
    {"if(1, 2, 3, 4)", std::nullopt, std::nullopt},
    {"sin()", std::nullopt, std::nullopt},
    {"f()", std::nullopt, std::nullopt},
    // names that look like keywords
    {"order + 1", std::nullopt, 1.0},
    {"andy * 2 + 1", std::nullopt, 1.0},
    {"trueValue + 1", std::nullopt, 1.0},
    {"nothing + 1", std::nullopt, 1.0},
    {"OR + True", std::nullopt, 0.0},
    {"a.b[1] + $c", std::nullopt, 0.0},
    {"or + 1", std::nullopt, std::nullopt},
    // texts the grammar rejects
    {"1e3", std::nullopt, std::nullopt},
    {"1.5e3", std::nullopt, std::nullopt},
    {"5. * 2", std::nullopt, std::nullopt},
    {"--1", std::nullopt, std::nullopt},
    {"!!1", std::nullopt, std::nullopt},
    {"+1", std::nullopt, std::nullopt},
    {"1 2", std::nullopt, std::nullopt},
    {"x y", std::nullopt, std::nullopt},
    {"a @ b", std::nullopt, std::nullopt},
    {"1 +", std::nullopt, std::nullopt},
    {"(1", std::nullopt, std::nullopt},
    {"1)", std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {" \t\r\n", std::nullopt, std::nullopt},
    {"'a''b'", std::nullopt, std::nullopt},
    // texts that parse but do not build
    {"'text'", std::nullopt, std::nullopt},
    {"'it\\'s' + 1", std::nullopt, std::nullopt},
    {"#2020-01-01#", std::nullopt, std::nullopt},
    {"1 + 2 * 'x'", std::nullopt, std::nullopt},
    {"gain + if(1, 2, 'x')", std::nullopt, std::nullopt},
    // a character that starts no token is skipped
    {"1 + 2 @", 3.0, 3.0},
    {"1 ~", 1.0, 1.0},
};

TEST(FormulaLanguageTest, EachTextBuildsItsValueOrNoObject)
{
    for (const SFormulaCase& formula : kFormulas)
    {
        SCOPED_TRACE(formula.text);
        const std::unique_ptr<IConstant> constant(CreateConstantFromFormula(formula.text));
        // Object and expectation must be present together. A mismatch ends the whole test here, so
        // the optional is not read below while empty.
        ASSERT_EQ(constant != nullptr, formula.constant.has_value());
        if (constant != nullptr)
        {
            // Allows a few units in the last place, since results such as 2 * pi are rounded.
            EXPECT_DOUBLE_EQ(constant->GetValue(), *formula.constant);
        }

        // The same text goes through the second builder on its own, so a text refused as a
        // constant may still build here.
        const std::unique_ptr<TIParametrizedFunction<IConstant>> parametrised(
            CreateParametrizedConstantFromFormula(formula.text));
        ASSERT_EQ(parametrised != nullptr, formula.parametrised.has_value());
        if (parametrised != nullptr)
        {
            // No parameter has been set, so the defaults decide: "mix(2, 4)" is the average 3, and
            // "order + 1" is 0 + 1.
            EXPECT_DOUBLE_EQ(parametrised->GetFunction()->GetValue(), *formula.parametrised);
        }
    }
}

// Covers five builders. The raw results need no owner because each is expected to be null.
TEST(FormulaLanguageTest, NullTextGivesNoObject)
{
    EXPECT_EQ(CreateConstantFromFormula(nullptr), nullptr);
    EXPECT_EQ(CreateFunctionFromFormula(nullptr, "x"), nullptr);
    EXPECT_EQ(CreateParametrizedConstantFromFormula(nullptr), nullptr);
    EXPECT_EQ(CreateParametrizedFunctionFromFormula(nullptr, "x"), nullptr);
    EXPECT_EQ(CreateParametrizedBinaryFunctionFromFormula(nullptr, "x", "y"), nullptr);
}

TEST(FormulaLanguageTest, TwoBuildsOfOneTextAreIndependentTrees)
{
    const std::unique_ptr<TIParametrizedFunction<IConstant>> first(CreateParametrizedConstantFromFormula("a + 1"));
    const std::unique_ptr<TIParametrizedFunction<IConstant>> second(CreateParametrizedConstantFromFormula("a + 1"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Sets the parameter in the first tree alone: 5 + 1 = 6 there, while the second keeps 0 + 1 =
    // 1. A parameter shared between the trees would make both give 6.
    EXPECT_TRUE(first->SetConstantParameter("a", 5.0));
    EXPECT_EQ(first->GetFunction()->GetValue(), 6.0);
    EXPECT_EQ(second->GetFunction()->GetValue(), 1.0);
}

TEST(FormulaLanguageTest, NumbersIgnoreTheProcessLocale)
{
    // A null locale asks for the current setting without changing it. The answer is copied because
    // a later setlocale call may overwrite the returned buffer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed call leaves the locale as it was, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // With a decimal comma in force, a locale-dependent conversion would stop at the point and
    // read "1.5" as 1.
    const std::unique_ptr<IConstant> constant(CreateConstantFromFormula("1.5 + .25"));
    // Restored before the assertion, because a failed ASSERT returns at once and would leave later
    // tests under the other locale.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->GetValue(), 1.75);
}

TEST(FormulaLanguageTest, BuildsRunOnSeveralThreadsAtOnce)
{
    std::vector<std::thread> threads;
    // One counter for each thread, so no two threads write the same element. The vector outlives
    // them because they are joined below.
    std::vector<int> correct(4, 0);
    for (int t = 0; t < 4; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it while the
        // threads run.
        threads.emplace_back([t, &correct] {
            for (int i = 0; i < 50; ++i)
            {
                // The text differs for each thread and round, so a mix-up between builds shows as
                // a wrong value. Thread 3 in round 7 builds "3 * x + 7", which is 13 at x = 2.
                const std::string text = std::to_string(t) + " * x + " + std::to_string(i);
                const std::unique_ptr<IFunction> curve(CreateFunctionFromFormula(text.c_str(), "x"));
                // The numbers are small integers, which a double holds exactly, so an exact
                // comparison is right.
                if (curve != nullptr && curve->Evaluate(2.0) == 2.0 * t + i)
                    ++correct[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(correct, std::vector<int>(4, 50));
}

// ------------------------------------------------------------- nesting ---

std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close)
{
    // Nested(2, "-(", "1", ")") gives "-(-(1))". An empty `close` leaves the openings unclosed.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}

// A sum of ones whose value is the number of operands: Chain(3) is "1+1+1". Grouped from the left,
// each further operand puts the tree one level deeper, so a text without parentheses can reach the
// depth limit too.
std::string Chain(int operands)
{
    std::string text = "1";
    for (int i = 1; i < operands; ++i)
        text += "+1";
    return text;
}

// The first five texts are far beyond the limit and come from different shapes: parentheses,
// negations, unclosed openings, calls and a long sum. The last two lie just past it.
TEST(FormulaNestingTest, TextsDeeperThanTheLimitGiveNoObjectWithoutExhaustingTheStack)
{
    EXPECT_EQ(CreateConstantFromFormula(Nested(10000, "(", "1", ")").c_str()), nullptr);
    EXPECT_EQ(CreateConstantFromFormula(Nested(10000, "-(", "1", ")").c_str()), nullptr);
    EXPECT_EQ(CreateConstantFromFormula(Nested(10000, "(", "", "").c_str()), nullptr);
    EXPECT_EQ(CreateParametrizedConstantFromFormula(Nested(10000, "f(", "x", ")").c_str()), nullptr);
    EXPECT_EQ(CreateConstantFromFormula(Chain(10000).c_str()), nullptr);
    // One pair of parentheses more than the count that TextsAtTheLimitBuild accepts.
    EXPECT_EQ(CreateConstantFromFormula(Nested(kMaxFormulaDepth + 1, "(", "1", ")").c_str()), nullptr);
    EXPECT_EQ(CreateConstantFromFormula(Chain(kMaxFormulaDepth + 2).c_str()), nullptr);
}

TEST(FormulaNestingTest, TextsAtTheLimitBuild)
{
    const std::unique_ptr<IConstant> parentheses(CreateConstantFromFormula(Nested(kMaxFormulaDepth, "(", "1", ")").c_str()));
    ASSERT_NE(parentheses, nullptr);
    EXPECT_EQ(parentheses->GetValue(), 1.0);

    // Evaluating it walks the whole depth of the tree, and the value shows that no operand was
    // lost.
    const std::unique_ptr<IConstant> chain(CreateConstantFromFormula(Chain(kMaxFormulaDepth).c_str()));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetValue(), kMaxFormulaDepth);

    // Each negation is a tree level of its own besides the parentheses.
    const std::unique_ptr<IConstant> negations(CreateConstantFromFormula(Nested(100, "-(", "1", ")").c_str()));
    ASSERT_NE(negations, nullptr);
    // An even number of negations cancels out, so 100 of them give 1 again. Losing a single one
    // would give -1.
    EXPECT_EQ(negations->GetValue(), 1.0);
}

} // namespace
