// Attribute readers: plain readers on any set, and the parser's numbers,
// formulas and file searches.

#include "skin/SkinAttributes.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <climits>
#include <memory>
#include <string>

#include "core/objects/NamedAttributes.h"
#include "skin/SkinParser.h"
#include "tests/skin/SkinTestSupport.h"

namespace
{

using Orvel::Core::CNamedAttributes;
using Orvel::CoreUtilities::CMemMessageLog;
using namespace Orvel::Skin;
using Orvel::Skin::Testing::CScratchFolder;
using Orvel::Skin::Testing::Messages;

CNamedAttributes One(const char* name, const char* value)
{
    CNamedAttributes set;
    set.SetValue(name, value);
    return set;
}

TEST(SkinAttributeReadersTest, IntegersBooleansAndNumbers)
{
    struct SCase
    {
        const char* value; // null: the attribute is absent
        int integer;       // GetIntAttribute with default -7
        int strictInteger; // GetAttributeStrictInt with default -7
        double number;     // GetDoubleValue with default -7.5
        double strictNumber;
        bool isTrue;
        bool isFalse;
    };
    const SCase cases[] = {
        {"12", 12, 12, 12.0, 12.0, false, false},
        {"12px", 12, -7, 12.0, -7.5, false, false},
        {"7 items", 7, -7, 7.0, -7.5, false, false},
        {"true", 1, 1, 1.0, 1.0, true, false},
        {"1", 1, 1, 1.0, 1.0, true, false},
        {"false", 0, 0, 0.0, 0.0, false, true},
        {"0", 0, 0, 0.0, 0.0, false, true},
        {"yes", -7, -7, -7.5, -7.5, false, false},
        {"-1.5", -1, -7, -1.5, -1.5, false, false},
        {"", -7, -7, -7.5, 0.0, false, false},
        {nullptr, -7, -7, -7.5, -7.5, false, false},
        {"99999999999", INT_MAX, INT_MAX, 99999999999.0, 99999999999.0, false, false},
    };
    for (const SCase& test : cases)
    {
        CNamedAttributes set;
        if (test.value != nullptr)
            set.SetValue("v", test.value);
        const char* label = test.value != nullptr ? test.value : "(absent)";
        EXPECT_EQ(GetIntAttribute(set, "v", -7), test.integer) << label;
        EXPECT_EQ(GetAttributeStrictInt(set, "v", -7), test.strictInteger) << label;
        EXPECT_EQ(GetDoubleValue(set, "v", -7.5), test.number) << label;
        EXPECT_EQ(GetFloatValue(set, "v", -7.5f), static_cast<float>(test.number)) << label;
        EXPECT_EQ(GetAttributeStrictNumber(set, "v", -7.5), test.strictNumber) << label;
        EXPECT_EQ(GetBoolAttribute(set, "v"), test.isTrue) << label;
        EXPECT_EQ(IsValueFalse(set, "v"), test.isFalse) << label;
    }
    EXPECT_TRUE(IsValueEqual(CNamedAttributes(), "v", nullptr));
    EXPECT_FALSE(IsValueEqual(One("v", "a"), "v", nullptr));
    EXPECT_TRUE(IsValueEqual(One("v", "a"), "v", "a"));
    EXPECT_FALSE(IsValueEqual(One("v", "a"), "v", "A"));
}

TEST(SkinAttributeReadersTest, NumbersIgnoreADecimalCommaThreadLocale)
{
    const locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
    if (comma == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup generates it)";
    const locale_t previous = uselocale(comma);

    EXPECT_EQ(GetDoubleValue(One("v", "1.5"), "v", 0.0), 1.5);
    EXPECT_EQ(GetAttributeStrictNumber(One("v", "1.5"), "v", 0.0), 1.5);
    CMemMessageLog log;
    Orvel::Skin::Testing::CTracingParser parser(&log);
    double value = 0.0;
    EXPECT_TRUE(parser.GetNumberOrFormula(One("v", "1.5"), "v", value));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(parser.ParseText("<SKIN><VARIABLE id='x' formula='1/10'/><V v='$x$' w='$y$'/>"
                                 "<VARIABLE id='y' formula='1.5*2.5'/><V v='$y$'/></SKIN>"));
    EXPECT_EQ(parser.trace[1], "+V v=0.10000000000000001 w=$y$");
    EXPECT_EQ(parser.trace[3], "+V v=3.75");
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), comma); // the thread gets its locale back

    uselocale(previous);
    freelocale(comma);
}

TEST(SkinAttributeReadersTest, ColoursKeywordsAndPrefixes)
{
    const CColor fallback{1, 2, 3};
    struct SColourCase
    {
        const char* value;
        CColor expected;
    };
    const SColourCase colours[] = {
        {"#FF8000", {255, 128, 0}}, {"#00ff7f", {0, 255, 127}}, {"red", fallback},
        {nullptr, fallback},        {"#", {0, 0, 0}},           {"#1234567", {0x23, 0x45, 0x67}},
    };
    for (const SColourCase& test : colours)
    {
        CNamedAttributes set;
        if (test.value != nullptr)
            set.SetValue("color", test.value);
        CColor out{9, 9, 9};
        EXPECT_EQ(GetColorAttribute(out, set, "color", fallback), test.expected)
            << (test.value ? test.value : "-");
    }

    struct SCurveCase
    {
        const char* keyword;
        unsigned code;
    };
    const SCurveCase curves[] = {{"log3", 0}, {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
                                 {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12},
                                 {"Log", 6},  {"linear", 6}, {nullptr, 6}};
    for (const SCurveCase& test : curves)
    {
        CNamedAttributes set;
        if (test.keyword != nullptr)
            set.SetValue("response_curve", test.keyword);
        EXPECT_EQ(GetResponseCurveAttribute(set, "response_curve"), test.code)
            << (test.keyword ? test.keyword : "-");
    }
    EXPECT_EQ(GetParamTypeAttribute(One("type", "boolean"), "type", 2), 0u);
    EXPECT_EQ(GetParamTypeAttribute(One("type", "integer"), "type", 2), 1u);
    EXPECT_EQ(GetParamTypeAttribute(One("type", "enumeration"), "type", 2), 1u);
    EXPECT_EQ(GetParamTypeAttribute(One("type", "Boolean"), "type", 2), 2u);

    CNamedAttributes source;
    source.SetValue("load_save_path", "/a");
    source.SetValue("other", "x");
    source.SetValue("load_save_", "empty");
    CNamedAttributes target;
    CopyPrefixedAttributes(source, target, "load_save_");
    EXPECT_EQ(Orvel::Skin::Testing::DescribeElement("T", target), "T path=/a =empty");
    CNamedAttributes all;
    CopyPrefixedAttributes(source, all, "");
    EXPECT_EQ(all.GetCount(), 3);
}

TEST(SkinAttributeReadersTest, PathsResolveAgainstTheDirectory)
{
    struct SCase
    {
        const char* value;
        const char* directory;
        const char* expected; // null: no result
    };
    const SCase cases[] = {
        {"img\\knob.png", "/skin/", "/skin/img/knob.png"},
        {"img/../knob.png", "/skin", "/skin/knob.png"},
        {"/abs//x/./y.png", "/skin/", "/abs/x/y.png"},
        {"\\abs\\y.png", "/skin/", "/abs/y.png"},
        {"rel.png", "", "rel.png"},
        {"", "/skin/", ""},
        {nullptr, "/skin/", nullptr},
    };
    for (const SCase& test : cases)
    {
        CNamedAttributes set;
        if (test.value != nullptr)
            set.SetValue("image", test.value);
        const std::unique_ptr<char[]> path(GetPathAttribute(set, "image", test.directory));
        if (test.expected == nullptr)
            EXPECT_EQ(path, nullptr);
        else
            EXPECT_STREQ(path.get(), test.expected) << (test.value ? test.value : "-");
    }
}

TEST(SkinParserNumbersTest, IntegersOrFormulasAreReadOnceAndClamped)
{
    struct SCase
    {
        const char* value;
        bool result;
        int expected;
        int cacheCount; // formulas built so far, failures included
    };
    const SCase cases[] = {
        {"3", true, 3, 0},
        {"3.0", true, 3, 1},
        {"2.9", true, 2, 2},
        {"-1.5", true, -1, 3},
        {"2*3", true, 6, 4},
        {"2^40", true, INT_MAX, 5},
        {"-(2^40)", true, INT_MIN, 6},
        {"", true, 0, 6},
        {"bogus(", false, 42, 7},
        {"bogus(", false, 42, 7},
    };
    CMemMessageLog log;
    CSkinParser parser(&log);
    for (const SCase& test : cases)
    {
        int value = 42;
        EXPECT_EQ(parser.GetIntOrFormula(One("count", test.value), "count", value), test.result)
            << test.value;
        EXPECT_EQ(value, test.expected) << test.value;
        EXPECT_EQ(parser.GetFormulaCacheCount(), test.cacheCount) << test.value;
    }
    const std::vector<std::string> lines = {"0:Line 0:'bogus(' is an invalid formula.",
                                            "0:Line 0:'bogus(' is an invalid formula."};
    EXPECT_EQ(Messages(log), lines);

    double number = 7.0;
    EXPECT_TRUE(parser.GetNumberOrFormula(One("v", ""), "v", number));
    EXPECT_EQ(number, 7.0);
    EXPECT_TRUE(parser.GetNumberOrFormula(One("v", "1/8"), "v", number));
    EXPECT_EQ(number, 0.125);
    EXPECT_FALSE(parser.GetNumberOrFormula(One("v", "1/"), "v", number));
    EXPECT_EQ(number, 0.125);
    parser.ClearFormulaCache();
    EXPECT_EQ(parser.GetFormulaCacheCount(), 0);
}

TEST(SkinParserFilesTest, DerivedFilesAreSearchedLongestNameFirst)
{
    CScratchFolder folder;
    folder.Write("a.png", "");
    folder.Write("a_mask.png", "");
    folder.Write("b.png", "");
    folder.Write("b_mouse_mask.png", "");
    folder.Write("b_mask.png", "");
    CMemMessageLog log;
    CSkinParser parser(&log);
    parser.SetCurrentDirectory(folder.Directory().c_str());

    const auto find = [&](const CNamedAttributes& set)
    {
        const std::unique_ptr<char[]> path(
            parser.FindFileAttributeWithSuffixes(set, {"image"}, {"_mouse", "_mask"}));
        return path ? std::string(path.get()) : std::string("(none)");
    };
    EXPECT_EQ(find(One("image", "a.png")), folder.Path("a_mask.png"));
    EXPECT_EQ(find(One("image", "b.png")), folder.Path("b_mouse_mask.png"));
    EXPECT_EQ(find(One("image", "c.png")), "(none)");
    CNamedAttributes own = One("image", "a.png");
    own.SetValue("image_mouse_mask", "given.png");
    EXPECT_EQ(find(own), folder.Path("given.png"));

    const std::unique_ptr<char[]> derived(
        parser.GetFileAttribute(One("image", "dir.v2/knob.png"), "image", "_mask", "_mask"));
    EXPECT_EQ(std::string(derived.get()), folder.Path("dir.v2/knob_mask.png"));
    const std::unique_ptr<char[]> found(parser.FindFileAttribute(One("image", "a.png"), {"image", "_mask"}));
    EXPECT_EQ(std::string(found.get()), folder.Path("a_mask.png"));
}

} // namespace
