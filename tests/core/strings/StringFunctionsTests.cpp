/*
 * Checks the C-string helpers on searching, comparison, wildcard and token matching, owned copies,
 * case changes and number parsing. Several tests run a table of inputs and expected results
 * through one loop, mixing null, empty and boundary input with ordinary cases. The fixture at the
 * end owns a locale object with a decimal comma, and its tests repeat parsing and formatting first
 * under a thread locale, then under a process-wide one. Locale settings outlast a test body, so
 * each of those tests puts the earlier locale back as its last step.
 */
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/strings/CharString.h"
#include "core/strings/StringFunctions.h"

using namespace Orvel::Core;

namespace
{

TEST(StringFunctionsTest, SearchAndCount)
{
    struct Case
    {
        const char* what;
        int actual, expected;
    };
    // The calls run while this table is initialised; the loop below only compares stored integers.
    // "Not found" is not uniform: FindFirstOf gives the text length when nothing matches (3 for
    // "abc") but -1 when the start is already at the end. A zero last argument to
    // FindLastCharIndex sets no bound: in "a/b/c" both 0 and 99 reach the slash at index 3, while
    // 2 yields the one at 1. CountSubStrings continues after a whole hit, so "aaaa" holds "aa"
    // twice, not three times.
    const Case cases[] = {
        {"length", SafeStringLength("abc"), 3},
        {"length null", SafeStringLength(nullptr), 0},
        {"prefix", CommonPrefixLength("abcd", "abxd"), 2},
        {"prefix whole", CommonPrefixLength("ab", "ab"), 2},
        {"prefix null", CommonPrefixLength(nullptr, "a"), 0},
        {"prefix empty", CommonPrefixLength("", "a"), 0},
        {"find", StringFind("abcabc", "bc", 0), 1},
        {"find from", StringFind("abcabc", "bc", 2), 4},
        {"find start at length", StringFind("abc", "", 3), -1},
        {"find in null", StringFind(nullptr, "a", 0), -1},
        {"find none", StringFind("abc", "x", 0), -1},
        {"find char", StringFindChar("abca", 'a', 1), 3},
        {"find terminator", StringFindChar("abc", 0, 0), 3},
        {"find char past end", StringFindChar("abc", 0, 4), -1},
        {"find char null", StringFindChar(nullptr, 'a', 0), -1},
        {"first of", FindFirstOf("path/to.x", "./", 0), 4},
        {"first of from", FindFirstOf("path/to.x", "./", 5), 7},
        {"first of none", FindFirstOf("abc", "xy", 1), 3},
        {"first of past end", FindFirstOf("abc", "a", 3), -1},
        {"last char", FindLastCharIndex("a/b/c", '/', 0), 3},
        {"last char bounded", FindLastCharIndex("a/b/c", '/', 2), 1},
        {"last char beyond", FindLastCharIndex("a/b/c", '/', 99), 3},
        {"last terminator", FindLastCharIndex("abc", 0, 0), 3},
        {"last char null", FindLastCharIndex(nullptr, 'a', 0), -1},
        {"last char none", FindLastCharIndex("abc", 'x', 0), -1},
        {"count substrings", CountSubStrings("aaaa", "aa"), 2},
        {"count substrings apart", CountSubStrings("a.b.c", "."), 2},
        {"count substrings empty", CountSubStrings("abc", ""), 0},
        {"count substrings null", CountSubStrings(nullptr, "a"), 0},
        {"count char", CountChar("a;b;c", ';'), 2},
        {"count zero char", CountChar("abc", 0), 0},
        {"count char null", CountChar(nullptr, 'a'), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(StringFunctionsTest, EqualityAndEmptiness)
{
    const char* text = "same";
    EXPECT_TRUE(StringsEqual(nullptr, nullptr));
    EXPECT_FALSE(StringsEqual(nullptr, ""));
    EXPECT_TRUE(StringsEqual("ab", "ab"));
    EXPECT_FALSE(StringsEqual("ab", "abc"));
    EXPECT_TRUE(StringsEqualN("abcd", "abxy", 2));
    EXPECT_FALSE(StringsEqualN("abcd", "abxy", 3));
    EXPECT_TRUE(StringsEqualN(text, text, 4));
    // Null differs from a non-null string even when zero characters are to be compared, whereas
    // two nulls are equal for a count of 5.
    EXPECT_FALSE(StringsEqualN(nullptr, "a", 0));
    EXPECT_TRUE(StringsEqualN(nullptr, nullptr, 5));
    EXPECT_TRUE(IsNullOrEmptyString(nullptr));
    EXPECT_TRUE(IsNullOrEmptyString(""));
    EXPECT_FALSE(IsNullOrEmptyString(" "));
    EXPECT_TRUE(HasWildcards("a*"));
    EXPECT_TRUE(HasWildcards("?"));
    EXPECT_FALSE(HasWildcards("abc"));
    EXPECT_FALSE(HasWildcards(nullptr));
}

TEST(StringFunctionsTest, WildcardMatching)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        char separator;
        bool expected;
    };
    // A zero separator compares whole strings; otherwise text and pattern both end at their first
    // separator, so "Name.x" matches "Name.y" with '.' because "Name" is left on each side. The
    // first three rows need the star to retry: for "aab" against "*ab", matching "ab" at index 0
    // fails on the second 'a', so the star has to take one more character.
    const Case cases[] = {
        {"aab", "*ab", true, 0, true},
        {"abab", "*ab", true, 0, true},
        {"aaab", "*aab", true, 0, true},
        {"xaby", "*ab", true, 0, false},
        {"abc", "a?c", true, 0, true},
        {"abc", "a?", true, 0, false},
        {"ab", "ab?", true, 0, false},
        {"abc", "*", true, 0, true},
        {"", "*", true, 0, true},
        {"", "", true, 0, true},
        {"", "?", true, 0, false},
        {"abc", "*x", true, 0, false},
        {"abcd", "a*d", true, 0, true},
        {"abcd", "a*c", true, 0, false},
        {"ab", "ab**", true, 0, true},
        {"report.txt", "*.txt", true, 0, true},
        {"Report.TXT", "*.txt", true, 0, false},
        {"Report.TXT", "report.*", false, 0, true},
        {"Name.x", "name", false, '.', true},
        {"Name.x", "name", true, '.', false},
        {"Name.x", "Name.y", true, '.', true},
        {"a;b", "a", true, ';', true},
        {"ab;c", "a", true, ';', false},
        {"a", "a;zzz", true, ';', true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringMatchesPattern(c.text, c.pattern, c.caseSensitive, c.separator), c.expected)
            << '"' << c.text << "\" against \"" << c.pattern << '"';
    EXPECT_FALSE(StringMatchesPattern(nullptr, "*"));
    EXPECT_FALSE(StringMatchesPattern("a", nullptr));
}

TEST(StringFunctionsTest, TokensInSeparatedLists)
{
    struct Case
    {
        const char* token;
        const char* list;
        bool expected;
    };
    // A hit counts only when it is bounded by separators or the ends of the list. In "ab;bc;b" the
    // hits at 1 and 3 belong to longer entries, and the one at 6 is accepted. A token may itself
    // contain the separator, as "b;c" does, but an empty token is not found even between two
    // adjacent separators.
    const Case cases[] = {
        {"b", "a;b;c", true},
        {"b", "a;bb", false},
        {"a", "a;b", true},
        {"c", "a;b;c", true},
        {"bb", "b;bb", true},
        {"b", "ab;bc;b", true},
        {"b", "ab;bc", false},
        {"b;c", "a;b;c", true},
        {"abc", "ab", false},
        {"", "a;;b", false},
        {"a", "", false},
        {nullptr, "a", false},
        {"a", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringContainsToken(c.token, c.list, ';'), c.expected)
            << (c.token ? c.token : "(null)") << " in " << (c.list ? c.list : "(null)");
}

TEST(StringFunctionsTest, OwnedCopiesAndCase)
{
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
    char* slot = DuplicateString("first");
    EXPECT_STREQ(slot, "first");

    // Kept so that the self-assignment can be checked by address; equal text alone would not rule
    // out a new copy.
    char* const before = slot;
    AssignOwnedString(&slot, slot);  // the stored pointer itself: nothing happens
    EXPECT_EQ(slot, before);
    AssignOwnedString(&slot, slot + 2);  // a suffix of the stored text is copied before the free
    EXPECT_STREQ(slot, "rst");
    // Null leaves the slot null, and the next assignment must then work from a slot that holds
    // nothing.
    AssignOwnedString(&slot, nullptr);
    EXPECT_EQ(slot, nullptr);
    AssignOwnedString(&slot, "again");
    EXPECT_STREQ(slot, "again");

    UpperCaseFirstChar(slot);
    EXPECT_STREQ(slot, "Again");
    delete[] slot;

    // Writable arrays, because the case functions change the text in place and string literals
    // must not be modified.
    char mixed[] = "ab\xC3\xA9z1";
    ToUpperString(mixed);
    EXPECT_STREQ(mixed, "AB\xC3\xA9Z1");  // UTF-8 bytes untouched
    char empty[] = "";
    UpperCaseFirstChar(empty);
    UpperCaseFirstChar(nullptr);
    ToUpperString(nullptr);
    EXPECT_STREQ(empty, "");
}

TEST(StringFunctionsTest, NumberParsing)
{
    struct DoubleCase
    {
        const char* text;
        int consumed;
        double value;
    };
    // The consumed count includes leading blanks: "  -2.25e1x" gives 2 + 7 = 9 and stops at the
    // 'x'. A comma ends the number, so "1,5" yields 1.0 after one character.
    const DoubleCase doubles[] = {
        {"1.5", 3, 1.5}, {"  -2.25e1x", 9, -22.5}, {"1,5", 1, 1.0}, {"abc", 0, 0.0}, {"", 0, 0.0},
    };
    for (const DoubleCase& c : doubles)
    {
        // The odd starting value shows that text without a number still stores 0.0, while a null
        // text, checked after the loop, leaves the variable alone.
        double value = 99.0;
        EXPECT_EQ(ParseDouble(c.text, value), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    double untouched = 3.0;
    EXPECT_EQ(ParseDouble(nullptr, untouched), 0);
    EXPECT_EQ(untouched, 3.0);

    struct IntCase
    {
        const char* text;
        int base, consumed, value;
    };
    // Base 0 takes the base from the prefix, so all four characters of "0x1F" are read as 31.
    // Values out of range are clamped to the int limits, yet their digits still count as consumed:
    // 11 for the positive row, 12 with the minus sign.
    const IntCase ints[] = {
        {"42", 10, 2, 42},
        {"-17 ", 10, 3, -17},
        {"ff", 16, 2, 255},
        {"0x1F", 0, 4, 31},
        {"99999999999", 10, 11, INT_MAX},
        {"-99999999999", 10, 12, INT_MIN},
        {"x", 10, 0, 0},
    };
    for (const IntCase& c : ints)
    {
        int value = 99;
        EXPECT_EQ(ParseInt(c.text, value, c.base), c.consumed) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    int kept = 5;
    EXPECT_EQ(ParseInt(nullptr, kept), 0);
    EXPECT_EQ(ParseInt("12", kept, 1), 0);  // not a base
    EXPECT_EQ(kept, 5);
}

// Numbers as text must not follow a locale with a decimal comma.
class ClassicLocaleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This only creates the locale object; nothing uses it until a test installs it. A null
        // result skips the test body, but TearDown still runs, hence its null check.
        m_comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        if (!m_comma)
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup generates it)";
    }

    void TearDown() override
    {
        if (m_comma)
            freelocale(m_comma);
    }

    // Parses and formats through every entry point and checks the '.' results.
    static void ExpectClassicNumbers()
    {
        double value = 0.0;
        EXPECT_EQ(ParseDouble("1.5", value), 3);
        EXPECT_EQ(value, 1.5);
        // Reset so that the next check cannot pass on the value left by the first parse.
        value = 0.0;
        EXPECT_TRUE(CCharString("1.5").ParseDouble(value));
        EXPECT_EQ(value, 1.5);
        CCharString text;
        text.Format("%.2f", 1.5);
        EXPECT_STREQ(text.GetString(), "1.50");
    }

    // Owned by the fixture and freed in TearDown, so no thread may still have it installed by
    // then.
    locale_t m_comma = nullptr;
};

TEST_F(ClassicLocaleTest, ThreadLocaleWithDecimalCommaIsIgnoredAndKept)
{
    const locale_t previous = uselocale(m_comma);
    ASSERT_STREQ(localeconv()->decimal_point, ",");  // the comma locale is really in force
    ExpectClassicNumbers();
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), m_comma);  // restored after Format
    EXPECT_STREQ(localeconv()->decimal_point, ",");

    // Another thread with no locale of its own stays in the process-wide locale.
    locale_t otherBefore = nullptr;
    locale_t otherAfter = nullptr;
    // The lambda writes the two locals by reference; they may be read only after the join.
    std::thread other([&] {
        otherBefore = uselocale(static_cast<locale_t>(nullptr));
        ExpectClassicNumbers();
        otherAfter = uselocale(static_cast<locale_t>(nullptr));
    });
    other.join();
    // LC_GLOBAL_LOCALE is the handle uselocale reports for a thread that has no locale of its own.
    EXPECT_EQ(otherBefore, LC_GLOBAL_LOCALE);
    EXPECT_EQ(otherAfter, LC_GLOBAL_LOCALE);
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), m_comma);

    // Must come before TearDown frees the comma locale, which would otherwise still be this
    // thread's current one.
    uselocale(previous);
}

TEST_F(ClassicLocaleTest, ProcessLocaleWithDecimalCommaIsIgnored)
{
    // Copied into a string because a later setlocale call may overwrite the buffer this pointer
    // refers to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    EXPECT_STREQ(localeconv()->decimal_point, ",");

    ExpectClassicNumbers();
    // Formatting must leave the thread following the process locale, not pinned to a locale of its
    // own.
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), LC_GLOBAL_LOCALE);
    locale_t otherAfter = nullptr;
    std::thread other([&] {
        ExpectClassicNumbers();
        otherAfter = uselocale(static_cast<locale_t>(nullptr));
    });
    other.join();
    EXPECT_EQ(otherAfter, LC_GLOBAL_LOCALE);
    EXPECT_STREQ(localeconv()->decimal_point, ",");  // the process locale is left as it was

    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
