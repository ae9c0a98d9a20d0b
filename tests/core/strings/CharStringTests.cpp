/*
 * Checks a string class that keeps its characters in a growable array and counts the terminator as
 * an element. A count of 0 means there is no text at all and a count of 1 means only a terminator;
 * both read as empty. The tests follow that count, the storage capacity and the ownership of the
 * array through construction, edits, transfers, copies and formatting. A table of small edits is
 * run by one loop that checks the same invariants after each. Searching, comparison, hashing and
 * number parsing are covered separately.
 */
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include <gtest/gtest.h>

#include "core/strings/CharString.h"

using namespace Orvel::Core;

namespace
{

TEST(CharStringTest, NullAndEmptyBuffersReadAsStaticEmptyText)
{
    // The cast selects the constructor taking characters. Nothing is allocated, yet GetString must
    // still return readable text, so callers need no null check.
    CCharString none(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_EQ(none.GetArray(), nullptr);
    ASSERT_NE(none.GetString(), nullptr);
    EXPECT_STREQ(none.GetString(), "");
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_EQ(none.GetCapacity(), 0);

    CCharString copy(none);  // SetBuffer from a buffer without text: only a terminator
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_NE(copy.GetArray(), nullptr);
    EXPECT_NE(copy.GetString(), copy.GetArray());  // the storage of an empty text is never exposed
    EXPECT_TRUE(copy.IsEmpty());

    CCharString text("abc");
    EXPECT_EQ(text.GetCount(), 4);
    // Passing false keeps the storage for reuse: the count falls to 0 while the array stays
    // allocated.
    text.Clear(false);
    EXPECT_EQ(text.GetCount(), 0);
    EXPECT_NE(text.GetArray(), nullptr);
    EXPECT_STREQ(text.GetString(), "");
    text.AssignString("abc");
    // Assigning null, in contrast, releases the storage.
    text.AssignString(nullptr);
    EXPECT_EQ(text.GetArray(), nullptr);
    EXPECT_EQ(text.GetStorageCapacity(), 0);
    text.SetString("x", false);
    text.SetString(nullptr, false);  // null always compacts
    EXPECT_EQ(text.GetArray(), nullptr);
}

TEST(CharStringTest, StorageGrowsByHalfAndShrinksOnlyWhenCompacting)
{
    CCharString text;
    text.AppendString("abc");
    // The storage capacity includes the terminator: abc needs 4. GetCapacity leaves it out and
    // answers 3.
    EXPECT_EQ(text.GetStorageCapacity(), 4);
    EXPECT_EQ(text.GetCapacity(), 3);
    text.AppendString("de");
    // Six characters are needed with the terminator and 8 are allocated, which leaves room for the
    // next append without growing.
    EXPECT_EQ(text.GetStorageCapacity(), 8);
    text.AppendString("f");
    EXPECT_EQ(text.GetStorageCapacity(), 8);
    text.AppendString("ghijkl");
    // Twelve letters and a terminator need 13. Half more than 8 is only 12, so the required size
    // decides, and the result is 16.
    EXPECT_EQ(text.GetStorageCapacity(), 16);
    EXPECT_STREQ(text.GetString(), "abcdefghijkl");

    CCharString loose("abcde");
    // Without compacting, cutting the text to one letter keeps all 8 characters of storage.
    loose.Truncate(1, false);
    EXPECT_EQ(loose.GetStorageCapacity(), 8);
    loose.AppendString("bcde");
    // With compacting, the 2 characters still needed bring the storage down to 4.
    loose.Truncate(1, true);
    EXPECT_EQ(loose.GetStorageCapacity(), 4);
    EXPECT_STREQ(loose.GetString(), "a");

    // Reserve: room without changing the text, never below the text.
    CCharString reserved("ab");
    reserved.Reserve(50);
    EXPECT_GE(reserved.GetCapacity(), 50);
    EXPECT_STREQ(reserved.GetString(), "ab");
    reserved.AssignString("a long enough text");
    // A request for 2 with compacting may drop spare room, but the 18 letters already held must
    // survive.
    reserved.Reserve(2, true);
    EXPECT_STREQ(reserved.GetString(), "a long enough text");
    CCharString nothing;
    nothing.Reserve(10);
    // Reserving on a string without text writes a terminator, so the count goes from 0 to 1
    // although the text stays empty.
    EXPECT_EQ(nothing.GetCount(), 1);
    EXPECT_GE(nothing.GetCapacity(), 10);
}

// One edit applied to a buffer holding `initial`; returns the edit's result where it has one.
struct EditCase
{
    const char* name;
    const char* initial;
    // A plain function pointer, so the lambdas in the table cannot capture; they reach the shared
    // source text through a constant at namespace scope. Several edits pass the string's own
    // characters as the argument, which must work even if the storage moves while growing.
    int (*edit)(CCharString&);
    const char* expected;
    // Includes the terminator and so tells two empty results apart: 0 where the edit leaves no
    // text, 1 where it leaves a bare terminator, as truncating to a negative length does.
    int expectedCount;
    // The number of replacements for ReplaceAll, and 0 for edits that return nothing.
    int expectedResult;
};

const CCharString kHello("hello");

// AssignSubString takes the first and last index, both inclusive: 1 to 2 of hello gives el, with
// count 3. A last index of -1 or past the end means up to the end, while a reversed range gives
// nothing. AssignLeft takes a length instead. Inserting abc into itself at 1 gives a + abc + bc,
// so 6 letters and count 7. Positions outside the text leave it unchanged when inserting.
const EditCase kEdits[] = {
    {"substring to the end", "", [](CCharString& s) { s.AssignSubString(kHello, 1, -1); return 0; }, "ello", 5, 0},
    {"substring past the end", "x", [](CCharString& s) { s.AssignSubString(kHello, 5); return 0; }, "", 0, 0},
    {"substring inner", "", [](CCharString& s) { s.AssignSubString(kHello, 1, 2); return 0; }, "el", 3, 0},
    {"substring last beyond", "", [](CCharString& s) { s.AssignSubString(kHello, 3, 99); return 0; }, "lo", 3, 0},
    {"substring reversed", "x", [](CCharString& s) { s.AssignSubString(kHello, 3, 1); return 0; }, "", 0, 0},
    {"substring of itself", "hello", [](CCharString& s) { s.AssignSubString(s, 2); return 0; }, "llo", 4, 0},
    {"extract", "", [](CCharString& s) { CCharString::ExtractSubString(kHello, 0, 1, s); return 0; }, "he", 3, 0},
    {"left longer than source", "", [](CCharString& s) { s.AssignLeft(kHello, 10); return 0; }, "hello", 6, 0},
    {"left", "", [](CCharString& s) { s.AssignLeft(kHello, 2); return 0; }, "he", 3, 0},
    {"left nothing", "x", [](CCharString& s) { s.AssignLeft(kHello, 0); return 0; }, "", 0, 0},
    {"replace shrinking", "aaaa", [](CCharString& s) { return s.ReplaceAll("aa", "b"); }, "bb", 3, 2},
    {"replace to nothing", "abab", [](CCharString& s) { return s.ReplaceAll("ab", ""); }, "", 0, 2},
    {"replace growing", "axbx", [](CCharString& s) { return s.ReplaceAll("x", "yy"); }, "ayybyy", 7, 2},
    {"replace absent", "abc", [](CCharString& s) { return s.ReplaceAll("q", "z"); }, "abc", 4, 0},
    {"replace empty pattern", "abc", [](CCharString& s) { return s.ReplaceAll("", "z"); }, "abc", 4, 0},
    {"replace by null", "a-b-", [](CCharString& s) { return s.ReplaceAll("-", nullptr); }, "ab", 3, 2},
    {"insert front", "abc", [](CCharString& s) { s.InsertString("XY", 0); return 0; }, "XYabc", 6, 0},
    {"insert middle", "abc", [](CCharString& s) { s.InsertString("XY", 1); return 0; }, "aXYbc", 6, 0},
    {"insert end", "abc", [](CCharString& s) { s.InsertString("XY", 3); return 0; }, "abcXY", 6, 0},
    {"insert past end", "abc", [](CCharString& s) { s.InsertString("XY", 4); return 0; }, "abc", 4, 0},
    {"insert negative", "abc", [](CCharString& s) { s.InsertString("XY", -1); return 0; }, "abc", 4, 0},
    {"insert itself", "abc", [](CCharString& s) { s.InsertString(s.GetString(), 1); return 0; }, "aabcbc", 7, 0},
    {"truncate", "abc", [](CCharString& s) { s.Truncate(1); return 0; }, "a", 2, 0},
    {"truncate negative", "abc", [](CCharString& s) { s.Truncate(-3); return 0; }, "", 1, 0},
    {"truncate longer", "abc", [](CCharString& s) { s.Truncate(10); return 0; }, "abc", 4, 0},
    {"append itself", "abc", [](CCharString& s) { s.AppendString(s.GetString()); return 0; }, "abcabc", 7, 0},
    {"append own buffer", "ab", [](CCharString& s) { s.AppendBuffer(s); return 0; }, "abab", 5, 0},
    {"append bytes", "ab", [](CCharString& s) { s.AppendBytes("cdef", 2); return 0; }, "abcd", 5, 0},
    {"append no bytes", "", [](CCharString& s) { s.Clear(true); s.AppendBytes("x", 0); return 0; }, "", 1, 0},
    {"append negative", "ab", [](CCharString& s) { s.AppendBytes("x", -1); return 0; }, "ab", 3, 0},
    {"append empty", "ab", [](CCharString& s) { s.AppendString(""); s.AppendString(nullptr); return 0; }, "ab", 3, 0},
    {"lower case, ASCII only", "AbZ\xC3\x84", [](CCharString& s) { s.ToLower(); return 0; }, "abz\xC3\x84", 6, 0},
    {"set buffer from itself", "abc", [](CCharString& s) { s.SetBuffer(s); return 0; }, "abc", 4, 0},
    {"assign own suffix", "abcdef", [](CCharString& s) { s.AssignString(s.GetStringAt(4)); return 0; }, "ef", 3, 0},
};

TEST(CharStringTest, EditsKeepCountEqualToLengthPlusTerminator)
{
    for (const EditCase& c : kEdits)
    {
        CCharString text(c.initial);
        const int result = c.edit(text);
        EXPECT_STREQ(text.GetString(), c.expected) << c.name;
        EXPECT_EQ(text.GetCount(), c.expectedCount) << c.name;
        EXPECT_EQ(result, c.expectedResult) << c.name;
        EXPECT_LE(text.GetCount(), text.GetStorageCapacity()) << c.name;
        // With a count of 0 the index would be -1 and the array may be null, so the terminator is
        // looked up only when there is one.
        if (text.GetCount() > 0)
        {
            EXPECT_EQ(text.GetArray()[text.GetCount() - 1], 0) << c.name;
        }
    }
}

TEST(CharStringTest, ReplaceAllEmptyingReleasesStorage)
{
    CCharString text("abab");
    EXPECT_EQ(text.ReplaceAll("ab", ""), 2);
    // A replacement that removes the whole text frees the array too, rather than leaving an
    // allocated empty text.
    EXPECT_EQ(text.GetArray(), nullptr);
    EXPECT_EQ(text.GetStorageCapacity(), 0);
}

TEST(CharStringTest, SearchesAndPositions)
{
    const CCharString text("abcabc");
    const CCharString abc("abc");
    // The terminator is part of the searched range, so looking for 0 finds the end of the text.
    EXPECT_EQ(abc.FindChar(0, 0), 3);
    EXPECT_EQ(text.FindChar('c', 3), 5);
    // Index 6 holds the terminator, so a start of 7 lies outside and finds nothing.
    EXPECT_EQ(text.FindChar('a', 7), -1);
    EXPECT_EQ(text.FindChar('x', 0), -1);
    // The second argument is where the backward search begins; -1, or a value past the end, starts
    // from the last character.
    EXPECT_EQ(text.FindLastChar('a', -1), 3);
    EXPECT_EQ(text.FindLastChar('a', 2), 0);
    EXPECT_EQ(text.FindLastChar('a', 99), 3);
    EXPECT_EQ(text.FindLastChar('x', -1), -1);
    EXPECT_EQ(text.FindString("bc", 0), 1);
    EXPECT_EQ(text.FindString("bc", 2), 4);
    EXPECT_EQ(text.FindString("bc", 6), -1);
    EXPECT_EQ(text.FindString("zz", 0), -1);
    // Matches do not overlap: aa fits at three positions of aaaa but is counted twice.
    EXPECT_EQ(CCharString("aaaa").CountOccurrences("aa"), 2);
    EXPECT_EQ(text.CountOccurrences(""), 0);
    EXPECT_EQ(CCharString().CountOccurrences("a"), 0);

    EXPECT_EQ(abc.GetStringAt(1), abc.GetArray() + 1);
    // Index 3 is the terminator and still belongs to the array. Index 4 does not, so a separate
    // empty text is returned instead of a pointer past the storage.
    EXPECT_EQ(abc.GetStringAt(3), abc.GetArray() + 3);
    EXPECT_STREQ(abc.GetStringAt(3), "");
    const char* outside = abc.GetStringAt(4);
    EXPECT_STREQ(outside, "");
    EXPECT_NE(outside, abc.GetArray() + 4);
    EXPECT_STREQ(abc.GetStringAt(-1), "");
}

TEST(CharStringTest, OwnershipTransfers)
{
    char* heap = new char[16];
    std::strcpy(heap, "owned");
    // Passing true hands the array over, so the test must not delete it afterwards.
    CCharString adopted(heap, true);
    EXPECT_EQ(adopted.GetArray(), heap);
    // The count comes from the text, 5 letters and a terminator, and not from the 16 characters
    // allocated.
    EXPECT_EQ(adopted.GetCount(), 6);
    EXPECT_STREQ(adopted.GetString(), "owned");

    char* other = new char[32];
    std::strcpy(other, "x");
    // The second argument is the capacity without the terminator, so 31 describes an array of 32.
    adopted.AttachString(other, 31);  // frees the previous storage
    EXPECT_EQ(adopted.GetCount(), 2);
    EXPECT_EQ(adopted.GetStorageCapacity(), 32);

    // Ownership returns to the caller, who must delete the array; the string is left without text.
    char* detached = adopted.Detach();
    EXPECT_EQ(detached, other);
    EXPECT_EQ(adopted.GetCount(), 0);
    EXPECT_EQ(adopted.GetArray(), nullptr);
    delete[] detached;

    char* copied = new char[4];
    std::strcpy(copied, "abc");
    // Passing false copies the characters, which is why the test still frees its own array.
    CCharString notAdopted(copied, false);
    EXPECT_NE(notAdopted.GetArray(), copied);
    delete[] copied;

    adopted.AttachString(nullptr);
    EXPECT_EQ(adopted.GetStorageCapacity(), 0);

    char* clone = notAdopted.CloneAsArray();
    EXPECT_STREQ(clone, "abc");
    delete[] clone;
    // Cloning an empty string still allocates an array holding a terminator, and the caller has to
    // delete it.
    char* emptyClone = CCharString().CloneAsArray();
    EXPECT_EQ(emptyClone[0], 0);
    delete[] emptyClone;
}

TEST(CharStringTest, ComparisonsAndStandardContainerKeys)
{
    const CCharString empty;
    const CCharString terminatorOnly("");
    // The counts differ, 0 against 1, but equality looks at the text.
    EXPECT_TRUE(empty.EqualsBuffer(terminatorOnly));
    EXPECT_TRUE(empty.EqualsString(nullptr));
    EXPECT_TRUE(CCharString("ab").EqualsString("ab"));
    EXPECT_TRUE(CCharString("ab").NotEqualsString("abc"));
    EXPECT_TRUE(CCharString("ab").NotEqualsBuffer(CCharString("aB")));

    // Unsigned byte order: a UTF-8 lead byte sorts after every ASCII letter.
    EXPECT_TRUE(CCharString("z").LessThanBuffer(CCharString("\xC3\xA9")));
    EXPECT_FALSE(CCharString("\xC3\xA9").LessThanBuffer(CCharString("z")));
    EXPECT_TRUE(empty.LessThanBuffer(CCharString("a")));
    EXPECT_FALSE(CCharString("a").LessThanBuffer(CCharString("a")));

    // The map has to iterate in the same unsigned byte order, whatever the order of insertion.
    std::map<CCharString, int, CCharStringLess> ordered;
    ordered["\xC3\xA9"] = 3;
    ordered["b"] = 2;
    ordered["a"] = 1;
    std::string order;
    for (const auto& [key, value] : ordered)
        order += key.GetString();
    EXPECT_EQ(order, "ab\xC3\xA9");

    // Only the hash is supplied, so the container relies on the class's own equality operator.
    std::unordered_map<CCharString, int, CCharStringHash> hashed;
    hashed[CCharString("key")] = 5;
    EXPECT_EQ(hashed.count(CCharString("key")), 1u);
    EXPECT_EQ(hashed.count(CCharString("Key")), 0u);

    // Published FNV-1a 64 vectors.
    EXPECT_EQ(CCharStringHash()(CCharString()), 0xcbf29ce484222325ULL);
    // The terminator must stay out of the hash, or even this one-letter text would miss its
    // published value. An empty text feeds in no bytes and so gives the algorithm's starting
    // value.
    EXPECT_EQ(CCharStringHash()(CCharString("a")), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(CCharStringHash()(CCharString("foobar")), 0x85944171f73967e8ULL);
}

TEST(CharStringTest, CopiesAndMovesAreIndependent)
{
    CCharString original("text");
    CCharString copy(original);
    copy.AppendString("!");
    EXPECT_STREQ(original.GetString(), "text");
    EXPECT_TRUE(copy == "text!");

    CCharString assigned;
    assigned = copy;
    EXPECT_TRUE(assigned == copy);
    assigned = "other";
    EXPECT_STREQ(assigned.GetString(), "other");

    CCharString moved(std::move(assigned));
    EXPECT_STREQ(moved.GetString(), "other");
    // Reading the source after the move is intended: it must be a usable string without text.
    EXPECT_EQ(assigned.GetCount(), 0);
    EXPECT_STREQ(assigned.GetString(), "");
}

TEST(CharStringTest, FormatGrowsInsteadOfOverflowing)
{
    CCharString text;
    text.Format("%d-%s-%.2f", 42, "x", 0.5);
    EXPECT_STREQ(text.GetString(), "42-x-0.50");
    // Nine characters are written, plus the terminator.
    EXPECT_EQ(text.GetCount(), 10);

    const std::string longText(1000, 'q');
    CCharString small("ab");
    small.Format("<%s>", longText.c_str());
    // The 1000 letters and two brackets give 1002, so at least 1003 characters of storage are
    // required where the string held room for a short text.
    EXPECT_EQ(small.GetLength(), 1002);
    EXPECT_EQ(small.GetString(), "<" + longText + ">");
    EXPECT_GE(small.GetStorageCapacity(), 1003);

    // A result that fits is written over the existing storage.
    const char* storage = small.GetArray();
    small.Format("%s", "short");
    EXPECT_EQ(small.GetArray(), storage);
    EXPECT_STREQ(small.GetString(), "short");
    EXPECT_EQ(small.GetCount(), 6);
}

TEST(CharStringTest, NumberParsing)
{
    double value = -7.0;
    EXPECT_FALSE(CCharString().ParseDouble(value));
    // A failed parse leaves the caller's value as it was.
    EXPECT_EQ(value, -7.0);
    EXPECT_TRUE(CCharString("2.5e2").ParseDouble(value));
    EXPECT_EQ(value, 250.0);
    EXPECT_FALSE(CCharString("abc").ParseDouble(value));

    int number = 0;
    // Parsing stops at the first character that is not a digit and still succeeds, because a
    // number was read.
    EXPECT_TRUE(CCharString("12abc").ParseInt(number));
    EXPECT_EQ(number, 12);
    // The second argument is the base: 15 * 16 + 15 = 255.
    EXPECT_TRUE(CCharString("ff").ParseInt(number, 16));
    EXPECT_EQ(number, 255);
    EXPECT_FALSE(CCharString("").ParseInt(number));
}

} // namespace
