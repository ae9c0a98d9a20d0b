// The recognizers that a thread keeps between formula parses: a text parsed on
// a set that served other texts before (good ones, bad ones, long ones, across
// the points where the set is replaced) gives what it gives on a new set, and
// parses held at once on one thread do not share a set.
#include "math/formula/FormulaParse.h"

#include <gtest/gtest.h>

#include <antlr3.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "math/formula/FormulaBuilder.h"

namespace
{
using namespace Orvel::Math;

// What one build of a text gives: no curve, or the curve's value at a few x.
struct SOutcome
{
    bool built = false;
    std::vector<double> values;
    std::string messages;

    bool operator==(const SOutcome&) const = default;
};

SOutcome BuildCurve(const std::string& text)
{
    SOutcome outcome;
    const std::unique_ptr<IFunction> curve(CreateFunctionFromFormula(text.c_str(), "x"));
    outcome.built = curve != nullptr;
    if (curve != nullptr)
    {
        for (const double x : {-1.5, 0.0, 2.5})
            outcome.values.push_back(curve->Evaluate(x));
    }
    return outcome;
}

// The build of `text` as the first parse of a new thread, hence on a new set,
// with what the parser wrote on standard error.
SOutcome BuildOnNewSet(const std::string& text)
{
    SOutcome outcome;
    testing::internal::CaptureStderr();
    std::thread([&] { outcome = BuildCurve(text); }).join();
    outcome.messages = testing::internal::GetCapturedStderr();
    return outcome;
}

std::string LongSum(int terms)
{
    std::string text = "x";
    for (int i = 1; i < terms; ++i)
        text += " + " + std::to_string(i) + ".25";
    return text;
}

TEST(FormulaParseTest, AReusedSetGivesWhatANewSetGives)
{
    const std::vector<std::string> texts = {
        "2 * x + 0.5",
        "if(x > 1, x, -x) ^ 2",
        "1 +",                      // syntax error
        "min(x, 3) * sqrt(abs(x))", // after an error
        "1 + x @",                  // a character the lexer skips
        "a @ b",                    // an error in lexer and parser
        "",
        LongSum(400), // a text longer than a set serves
        "(x >= 1) and (x < 2.5)",
        "round(x * 7) / 7",
        "foo(x",
        "exp(-x * 1.5) * sin(x * 0.25 * pi)",
        "((((x",                  // rules left open at the end
        "f((x), -(1 < (x), (2 *", // open rules recovered after others closed
        "((1 1) + (2",            // recovery that skips tokens
        std::string(200, '(') + "x",
        "a @ b @ c",   // lexer errors on after another of its own
        "'unclosed",   // lexer error at the end of the text
        "1 2 3 + x",   // tokens after a whole expression
        "f(,) * #1#",  // an error inside a call
        ")",           // an error at the first token
        "x * 2",       // a good text right after errors
    };
    std::vector<SOutcome> expected;
    for (const std::string& text : texts)
        expected.push_back(BuildOnNewSet(text));

    // One thread parses every text many times over, so its sets serve texts
    // after every other text and are replaced many times on the way.
    std::vector<SOutcome> seen(texts.size() * 40);
    testing::internal::CaptureStderr();
    std::thread([&] {
        for (std::size_t i = 0; i < seen.size(); ++i)
            seen[i] = BuildCurve(texts[i % texts.size()]);
    }).join();
    const std::string messages = testing::internal::GetCapturedStderr();

    std::string expectedMessages;
    for (std::size_t i = 0; i < seen.size(); ++i)
    {
        const std::size_t text = i % texts.size();
        SCOPED_TRACE(texts[text]);
        expectedMessages += expected[text].messages;
        EXPECT_EQ(seen[i].built, expected[text].built);
        EXPECT_EQ(seen[i].values, expected[text].values);
    }
    EXPECT_EQ(messages, expectedMessages);
    EXPECT_TRUE(expected[0].built && expected[0].values[2] == 5.5);
    EXPECT_FALSE(expected[2].built);
    EXPECT_FALSE(expected[2].messages.empty());
}

// Error recovery asks for the follow sets of every rule left open, once per
// open rule; merging the whole rule stack for each question makes a text of
// n unclosed parentheses cost n^2.
TEST(FormulaParseTest, RecoveryFromOpenRulesGrowsWithTheText)
{
    const auto merged = [](const std::string& text) {
        CFormulaParse parse(text.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(parse.Parse(), nullptr) << text;
        testing::internal::GetCapturedStderr();
        return parse.FollowSetsMerged();
    };
    const auto repeat = [](const std::string& piece, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    struct SCase
    {
        std::string open;
        std::string end;
    };
    const SCase cases[] = {{"(", "x"}, {"f(", "x"}, {"-(1 + ", "2 *"}, {"(x) * (", "1 1"}, {"g(1, ", ""}};
    for (const SCase& shape : cases)
    {
        SCOPED_TRACE(shape.open + " ... " + shape.end);
        const std::size_t small = merged(repeat(shape.open, 50) + shape.end);
        const std::size_t large = merged(repeat(shape.open, 200) + shape.end);
        EXPECT_GT(small, 0U);
        // Four times the text: about four times the merges, where merging the
        // whole stack for each open rule would give sixteen times.
        EXPECT_LE(large, 4 * small + 64);
    }
}

std::string TreeText(ANTLR3_BASE_TREE_struct* tree)
{
    return tree != nullptr ? reinterpret_cast<const char*>(tree->toStringTree(tree)->chars) : "";
}

TEST(FormulaParseTest, ParsesHeldAtOnceOnOneThreadKeepTheirTrees)
{
    CFormulaParse outer("gain * (x + 1)");
    ANTLR3_BASE_TREE_struct* outerTree = outer.Parse();
    ASSERT_NE(outerTree, nullptr);
    const std::string outerText = TreeText(outerTree);
    {
        CFormulaParse inner("max(offset, 2) - 3");
        EXPECT_EQ(TreeText(inner.Parse()), "(- (max (PARAM offset) 2) 3)");
    }
    // Freeing the thread's idle set leaves the set a parse holds alone.
    CFormulaParse::ReleaseThreadSet();
    {
        CFormulaParse after("max(offset, 2) - 3");
        EXPECT_EQ(TreeText(after.Parse()), "(- (max (PARAM offset) 2) 3)");
    }
    EXPECT_EQ(outerText, "(* (PARAM gain) (+ (PARAM x) 1))");
    EXPECT_EQ(TreeText(outerTree), outerText);
}

} // namespace
