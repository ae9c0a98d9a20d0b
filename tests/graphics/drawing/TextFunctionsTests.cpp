#include "graphics/drawing/TextFunctions.h"

#include <gtest/gtest.h>

#include <utf8cpp/utf8.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Orvel::Graphics;
using Orvel::Core::TDynamicVector;

namespace
{

std::string Abbreviate(const char* text, int maxLength)
{
    return AbbreviateText(TDynamicVector<char>(text), maxLength).GetString();
}

TEST(AbbreviateText, DropsSpacesThenPunctuationVowelsDoublesAndInnerLetters)
{
    struct Case
    {
        const char* text;
        int maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"Frequency Hz", 13, "Frequency Hz"},
        {"Frequency Hz", 12, "Frequency Hz"},
        {"Frequency Hz", 11, "FrequencyHz"}, // one space goes
        {"Frequency Hz", 10, "FrequencHz"},  // the final 'y' counts as a vowel
        {"Frequency Hz", 8, "FreqncHz"},
        {"Gain", 2, "Gn"},
        {"Input Level", 6, "InptLl"},      // vowels of the last word first, then the middle of "Lvl"
        {"a b c d", 5, "a bcd"},           // spaces go from the right
        {"Attack-Time", 10, "AttackTime"}, // punctuation before anything else
        {"Rate (ms)", 7, "Rat(ms)"},       // parentheses are never dropped
        {"Feedback", 6, "Fedbck"},         // vowels from the end: a, then the second e
        {"Buzz", 2, "Bz"},                 // u, then the doubled z
        {"GAIN LEVEL", 6, "GAINLE"},       // capitals are never dropped: a cut
        {"ABCDEFGH", 3, "ABC"},
        {"Gain", 0, ""},
    };
    for (const Case& c : cases)
    {
        const std::string result = Abbreviate(c.text, c.maxLength);
        EXPECT_EQ(c.expected, result) << c.text << " / " << c.maxLength;
        if (int(std::strlen(c.text)) >= c.maxLength)
        {
            EXPECT_LE(utf8::distance(result.begin(), result.end()), c.maxLength) << c.text;
        }
    }
}

TEST(AbbreviateText, CountsCodePointsAndNeverCutsInsideOne)
{
    struct Case
    {
        const char* text;
        int maxLength;
        const char* expected;
    };
    const Case cases[] = {
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         5,
         "Gr\xC3\xB6\xC3\x9F"
         "e"}, // 5 characters fit, though 7 bytes
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         4, "Gr\xC3\xB6\xC3\x9F"}, // the final vowel goes
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         2, "G\xC3\x9F"}, // non-ASCII letters drop like inner consonants
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2, "\xE2\x82\xAC\xE2\x82\xAC"}, // doubled euro signs
        {"\xF0\x9F\x8E\xB8 Amp", 3,
         "\xF0\x9F\x8E\xB8"
         "Ap"}, // a 4-byte character kept whole
        {"ab\xFF"
         "cd",
         4,
         "ab\xEF\xBF\xBD"
         "d"}, // an invalid byte is first U+FFFD
    };
    for (const Case& c : cases)
    {
        const std::string result = Abbreviate(c.text, c.maxLength);
        EXPECT_TRUE(utf8::is_valid(result.begin(), result.end())) << c.text;
        EXPECT_EQ(c.expected, result) << c.text << " / " << c.maxLength;
    }
}

TEST(SafeUtf8, ValidTextPassesAndBadSequencesBecomeReplacementCharacters)
{
    std::string scratch;
    const char* valid = "Gain \xE2\x82\xAC";
    EXPECT_EQ(valid, SafeUtf8(valid, scratch)) << "no copy for valid text";
    EXPECT_STREQ("", SafeUtf8(nullptr, scratch));
    EXPECT_STREQ("a\xEF\xBF\xBD"
                 "b",
                 SafeUtf8("a\xC3"
                          "b",
                          scratch));
    EXPECT_STREQ("\xEF\xBF\xBD", SafeUtf8("\xED\xA0\x80", scratch)) << "an encoded surrogate";
}

TEST(CaseConversion, CoversLettersBeyondAscii)
{
    struct Case
    {
        const char* text;
        const char* lower;
        const char* upper;
    };
    const Case cases[] = {
        {"Gain", "gain", "GAIN"},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"}, // Été
        {"\xCE\xA9mega", "\xCF\x89mega", "\xCE\xA9MEGA"},                // Ωmega
        {"x\xFF", "x\xEF\xBF\xBD", "X\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<char[]> lower(ToLowerUTF8(c.text)), upper(ToUpperUTF8(c.text));
        EXPECT_STREQ(c.lower, lower.get());
        EXPECT_STREQ(c.upper, upper.get());
    }
    EXPECT_EQ(nullptr, ToLowerUTF8(nullptr));
}

} // namespace
