/*
 * Checks a tokenizer that walks the fields of a separated text in both directions, and a function
 * that carries the wildcard parts of a name into another pattern. A walk is initialized with
 * source and separator, started at either end, then advanced until it reports that it is done.
 * Empty fields are real fields, so an empty current field does not mean the end. The mapping tests
 * use the same kind of separator, an asterisk, to mark what is captured and where it is inserted.
 */
#include "core/strings/FieldTokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Orvel::Core;

namespace
{

std::vector<std::string> WalkForwards(const TDynamicVector<char>& source, char separator)
{
    CStringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, source, separator);
    std::vector<std::string> fields;
    for (StringTokenizerStart(tokenizer); !StringTokenizerIsDone(tokenizer); StringTokenizerNext(tokenizer))
        fields.emplace_back(tokenizer.current.GetString());
    // A finished walk has an empty current field and a position one beyond the source length, for
    // example 6 for the five characters of a;b;c. That extra step sets the end apart from an empty
    // field after a trailing separator.
    EXPECT_EQ(tokenizer.current.GetLength(), 0);
    EXPECT_EQ(tokenizer.position, source.GetLength() + 1);
    return fields;
}

std::vector<std::string> WalkBackwards(const TDynamicVector<char>& source, char separator)
{
    CStringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, source, separator);
    std::vector<std::string> fields;
    for (StringTokenizerLast(tokenizer); !StringTokenizerIsDone(tokenizer); StringTokenizerPrev(tokenizer))
        fields.emplace_back(tokenizer.current.GetString());
    return fields;
}

std::string Map(const char* name, const char* from, const char* to, bool oneCharForEmpty = false)
{
    // The result starts with old text, so a mapping that appended instead of replacing would fail.
    TDynamicVector<char> result("left over");
    MapWildcardName(result, name, from, to, '*', oneCharForEmpty);
    // Built from pointer and length, so a length that disagrees with the text shows up as a
    // mismatch.
    return std::string(result.GetString(), static_cast<size_t>(result.GetLength()));
}

} // namespace

TEST(StringTokenizer, WalksEveryFieldInBothDirections)
{
    struct Case
    {
        const char* source;
        char separator;
        std::vector<std::string> fields;
    };
    // A text with n separators has n + 1 fields: ;a;;b; has four and gives five, three of them
    // empty. The empty source is the exception and gives none.
    const Case cases[] = {
        {";a;;b;", ';', {"", "a", "", "b", ""}},
        {"a;b;c", ';', {"a", "b", "c"}},
        {"single", ';', {"single"}},
        {";", ';', {"", ""}},
        {";;", ';', {"", "", ""}},
        {"ab;", ';', {"ab", ""}},
        {"in.*.gain", '*', {"in.", ".gain"}},
        {"a;b", '*', {"a;b"}},
        {"", ';', {}},
    };
    for (const Case& c : cases)
    {
        const TDynamicVector<char> source(c.source);
        EXPECT_EQ(WalkForwards(source, c.separator), c.fields) << "source: " << c.source;
        // The backward walk must give the same fields in reverse, empty ones included.
        std::vector<std::string> reversed(c.fields.rbegin(), c.fields.rend());
        EXPECT_EQ(WalkBackwards(source, c.separator), reversed) << "source: " << c.source;
    }
}

TEST(StringTokenizer, EmptySourceIsDoneAtOnce)
{
    for (const char* text : {static_cast<const char*>(nullptr), ""})
    {
        const TDynamicVector<char> source(text);
        CStringTokenizer tokenizer;
        StringTokenizerInit(tokenizer, source, ';');
        StringTokenizerStart(tokenizer);
        EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
        StringTokenizerLast(tokenizer);
        EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
        // Neither start sets a direction when there is nothing to walk.
        EXPECT_EQ(tokenizer.direction, 0);
    }
}

TEST(StringTokenizer, ReversingSkipsOverTheCurrentField)
{
    const TDynamicVector<char> source("a;b;c");
    CStringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, source, ';');

    StringTokenizerStart(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "a");
    StringTokenizerNext(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "b");
    // After moving forwards the position lies beyond b, so simply scanning back would yield b
    // again. Turning round must skip the current field and arrive at a; the next turn does the
    // same the other way.
    StringTokenizerPrev(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "a");
    EXPECT_EQ(tokenizer.direction, -1);
    StringTokenizerNext(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "b");
    EXPECT_EQ(tokenizer.direction, 1);

    StringTokenizerLast(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "c");
    // Goes back to b, so that the following step forwards returns to c.
    StringTokenizerPrev(tokenizer);
    StringTokenizerNext(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "c");
    StringTokenizerNext(tokenizer);
    EXPECT_TRUE(StringTokenizerIsDone(tokenizer));

    // Turning round on the first field walks off the front.
    StringTokenizerStart(tokenizer);
    // No field precedes a, so the walk is done instead of staying on a.
    StringTokenizerPrev(tokenizer);
    EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
}

TEST(StringTokenizer, FinishedWalkStaysFinishedUntilRestarted)
{
    const TDynamicVector<char> source(";a;;b;");
    CStringTokenizer tokenizer;
    StringTokenizerInit(tokenizer, source, ';');
    StringTokenizerStart(tokenizer);
    while (!StringTokenizerIsDone(tokenizer))
        StringTokenizerNext(tokenizer);

    // Once done, a step in the opposite direction must not re-enter the text.
    StringTokenizerPrev(tokenizer);
    EXPECT_TRUE(StringTokenizerIsDone(tokenizer));
    EXPECT_EQ(tokenizer.current.GetLength(), 0);
    StringTokenizerNext(tokenizer);
    EXPECT_TRUE(StringTokenizerIsDone(tokenizer));

    // Restarting from the back lands on the empty field after the last separator, so the walk is
    // not done even though the current text is empty.
    StringTokenizerLast(tokenizer);
    EXPECT_FALSE(StringTokenizerIsDone(tokenizer));
    StringTokenizerPrev(tokenizer);
    EXPECT_STREQ(tokenizer.current.GetString(), "b");
}

TEST(MapWildcardName, MapsCapturesOntoTheTargetPattern)
{
    struct Case
    {
        const char* name;
        const char* from;
        const char* to;
        // Decides what a separator directly followed by another captures: nothing, or one
        // character.
        bool oneCharForEmpty;
        const char* expected;
    };
    // In the first row the literal in. is skipped, left is captured up to .gain, and the target
    // becomes out. + left + .level. For abcd with a**d, the first capture is empty and the second
    // takes bc, giving x + y + bc + z; with the flag set they take b and c, giving xbycz.
    const Case cases[] = {
        {"in.left.gain", "in.*.gain", "out.*.level", false, "out.left.level"},
        {"left.gain", "*.gain", "*.level", false, "left.level"},
        {"a.b.c", "*.*.*", "*-*-*", false, "a-b-c"},
        // An empty source pattern gives the target without its separators.
        {"anything", "", "out.*.level", false, "out..level"},
        {"anything", nullptr, "plain", false, "plain"},
        // A trailing separator captures the rest of the name.
        {"in.left.gain", "in.*", "out.*", false, "out.left.gain"},
        {"in.left.gain", "in.*", "*!", false, "left.gain!"},
        // Adjacent separators: the first captures nothing, or one character.
        {"abcd", "a**d", "x*y*z", false, "xybcz"},
        {"abcd", "a**d", "x*y*z", true, "xbycz"},
        // A one-character capture at the end of the name stops at the end.
        {"in.", "in.*", "out.*", true, "out."},
        {"in.left", "in.*", "", false, ""},
    };
    // The source pattern may be null, so the message substitutes a text for it before streaming.
    for (const Case& c : cases)
        EXPECT_EQ(Map(c.name, c.from, c.to, c.oneCharForEmpty), c.expected)
            << c.name << " | " << (c.from ? c.from : "(null)") << " -> " << c.to;
}
