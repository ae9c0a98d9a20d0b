/*
 * Checks conversion between UTF-8 and UTF-16 through a holder that keeps one buffer for each
 * direction. Converted text stays in the holder and is overwritten by the next conversion of the
 * same kind, unless a detach call hands the buffer to the caller. Malformed or null input gives a
 * null result, while empty text gives a real, empty string.
 */
#include "core/strings/Utf8Converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace Orvel::System;

TEST(Utf8ConverterTest, ValidTextRoundTrips)
{
    struct Case
    {
        const char* utf8;
        const char16_t* utf16;
    };
    // The rows cover one to four UTF-8 bytes per character. U+FFFF is the last that fits one
    // UTF-16 unit; U+1F600 and U+10FFFF need surrogate pairs.
    const Case cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC 5", u"\u20AC 5"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80!", u"\U0001F600!"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    // Shared by all rows, so each result must be terminated correctly over whatever a previous row
    // left in the buffer.
    Utf8Converter holder;
    for (const Case& c : cases)
    {
        const char16_t* wide = Utf8ConverterToWide(&holder, c.utf8);
        ASSERT_NE(wide, nullptr) << c.utf8;
        EXPECT_EQ(std::u16string(wide), std::u16string(c.utf16)) << c.utf8;
        const char* narrow = Utf8ConverterWideToUtf8(&holder, c.utf16);
        ASSERT_NE(narrow, nullptr) << c.utf8;
        EXPECT_STREQ(narrow, c.utf8);
    }
}

TEST(Utf8ConverterTest, InvalidAndNullInputGiveNull)
{
    const char* badUtf8[] = {
        "\xC3",             // cut sequence
        "a\xE2\x82",        // cut at the end
        "\x80",             // stray continuation byte
        "\xC0\xAF",         // overlong '/'
        "\xE0\x80\xAF",     // overlong
        "\xED\xA0\x80",     // encoded surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xFF",
    };
    // Rows have three units, and those with two initialisers are filled with zero, so each text is
    // terminated.
    const char16_t badUtf16[][3] = {
        {0xD800, 0},         // lone high surrogate
        {0xDC00, 0},         // lone low surrogate
        {0xD83D, u'a', 0},   // high surrogate without its low half
    };
    Utf8Converter holder;
    for (const char* text : badUtf8)
        EXPECT_EQ(Utf8ConverterToWide(&holder, text), nullptr) << testing::PrintToString(text);
    for (const char16_t* text : badUtf16)
        EXPECT_EQ(Utf8ConverterWideToUtf8(&holder, text), nullptr) << static_cast<int>(text[0]);
    EXPECT_EQ(Utf8ConverterToWide(&holder, nullptr), nullptr);
    EXPECT_EQ(Utf8ConverterWideToUtf8(&holder, nullptr), nullptr);
    EXPECT_EQ(Utf8ConverterDetachWide(&holder, nullptr), nullptr);
    EXPECT_EQ(Utf8ConverterDetachUtf8(&holder, nullptr), nullptr);
}

TEST(Utf8ConverterTest, CodePagesOtherThanUtf8AndAnsiFail)
{
    Utf8Converter holder;
    EXPECT_NE(Utf8ConverterMultiByteToWide(&holder, kCodePageUtf8, "x"), nullptr);
    EXPECT_NE(Utf8ConverterMultiByteToWide(&holder, kCodePageAnsi, "x"), nullptr);
    EXPECT_EQ(Utf8ConverterMultiByteToWide(&holder, 1252, "x"), nullptr);
    EXPECT_NE(Utf8ConverterWideToMultiByte(&holder, kCodePageUtf8, u"x"), nullptr);
    EXPECT_EQ(Utf8ConverterWideToMultiByte(&holder, 437, u"x"), nullptr);
}

TEST(Utf8ConverterTest, BuffersAreReusedDetachedAndFreed)
{
    Utf8Converter holder;
    const char16_t* first = Utf8ConverterToWide(&holder, "a longer text first");
    const int capacity = holder.wideCapacity;
    // The shorter text fits the existing buffer, so the address stays the same and the text behind
    // the first pointer is replaced.
    EXPECT_EQ(Utf8ConverterToWide(&holder, "short"), first);
    EXPECT_EQ(holder.wideCapacity, capacity);

    // The caller now owns the array and frees it with delete[]; the holder forgets both pointer
    // and capacity, so it cannot free or reuse it.
    std::unique_ptr<char16_t[]> wide(Utf8ConverterDetachWide(&holder, "taken"));
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(wide.get()), u"taken");
    EXPECT_EQ(holder.wide, nullptr);
    EXPECT_EQ(holder.wideCapacity, 0);

    // Empty text must still yield an allocated, terminated array, because null is the sign of
    // failure.
    std::unique_ptr<char[]> narrow(Utf8ConverterDetachUtf8(&holder, u""));
    ASSERT_NE(narrow, nullptr);
    EXPECT_STREQ(narrow.get(), "");
    EXPECT_EQ(holder.narrow, nullptr);

    // Fills both buffers, so that the free call has something to release in each direction.
    Utf8ConverterWideToUtf8(&holder, u"kept");
    Utf8ConverterToWide(&holder, "kept");
    Utf8ConverterFree(&holder);
    EXPECT_EQ(holder.wide, nullptr);
    EXPECT_EQ(holder.narrow, nullptr);
    EXPECT_EQ(holder.wideCapacity, 0);
    EXPECT_EQ(holder.narrowCapacity, 0);
}

} // namespace
