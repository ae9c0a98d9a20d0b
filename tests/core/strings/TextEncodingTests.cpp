/*
 * Checks the XML escaper and two Base64 encoders against tables of exact results. The encoders
 * return owned character arrays, which a small helper turns into strings and releases, so the
 * expectations can compare by value. The Base64 calls take an explicit length, which lets zero
 * bytes pass as data.
 */
#include "core/strings/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Orvel::Core;

namespace
{

// Takes ownership of the array and frees it with delete[] on return. A null pointer becomes
// "<null>", so a missing result cannot be mistaken for an empty string.
std::string TakeEncoded(char* owned)
{
    std::unique_ptr<char[]> holder(owned);
    return holder ? std::string(holder.get()) : std::string("<null>");
}

} // namespace

TEST(EscapeXmlText, EscapesTheTableAndKeepsOnlyWellFormedHexReferences)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // A reference passes only as "&#x", at least one hex digit and ';'. Otherwise just the '&' is
    // replaced and scanning goes on behind it, so in "&#x4<1;" the '<' is still escaped
    // separately.
    const Case cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
        {"x>\"y\"", "x&gt;&quot;y&quot;"},
        {"\t\n", "&#x09;&#x0A;"},
        {"\x01|\x1F", "&#x01;|&#x1F;"},
        {"\x7F", "\x7F"},
        {"gr\xC3\xBC\xC3\x9F", "gr\xC3\xBC\xC3\x9F"},
        // Hexadecimal references pass unchanged, in both digit cases.
        {"&#x41;", "&#x41;"},
        {"a&#x1f600;b&#xAbC;", "a&#x1f600;b&#xAbC;"},
        // Anything else after '&' is escaped, the malformed hex forms included.
        {"&#65;", "&amp;#65;"},
        {"&amp;", "&amp;amp;"},
        {"&#", "&amp;#"},
        {"&", "&amp;"},
        {"&#x", "&amp;#x"},
        {"&#x;", "&amp;#x;"},
        {"&#x41", "&amp;#x41"},
        {"&#xZZ;", "&amp;#xZZ;"},
        {"&#X41;", "&amp;#X41;"},
        {"&#x4<1;", "&amp;#x4&lt;1;"},
        {"&#x41 \"q\";", "&amp;#x41 &quot;q&quot;;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakeEncoded(EscapeXmlText(c.input)), c.expected) << "input: " << c.input;
}

TEST(EscapeXmlText, NullGivesEmptyOwnedString)
{
    EXPECT_EQ(TakeEncoded(EscapeXmlText(nullptr)), "");
}

TEST(Base64EncodeStandard, MatchesTheRfc4648TestVectors)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.input);
        EXPECT_EQ(TakeEncoded(Base64EncodeStandard(bytes, std::strlen(c.input))), c.expected) << c.input;
    }
}

TEST(Base64EncodeStandard, EncodesEveryByteValue)
{
    // 0xFB 0xFF 0xBF spells the 6-bit values 62 63 62 63; zero bytes are data, not terminators.
    const unsigned char high[] = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(TakeEncoded(Base64EncodeStandard(high, sizeof high)), "+/+/");
    // Four bytes are 32 bits, which fill six 6-bit groups, the last padded with zero bits: six
    // 'A's, then "==" to complete the second group of four.
    const unsigned char zeros[] = {0, 0, 0, 0};
    EXPECT_EQ(TakeEncoded(Base64EncodeStandard(zeros, sizeof zeros)), "AAAAAA==");
    EXPECT_EQ(TakeEncoded(Base64EncodeStandard(nullptr, 0)), "");
}

TEST(Base64EncodeNameSafe, UsesDotAndUnderscoreAndNoPadding)
{
    struct Case
    {
        const char* input;
        size_t length;
        const char* expected;
    };
    // Here '.' stands for 62 and '_' for 63. The bytes FB F0 split into 62, 63 and 0, giving
    // "._A"; the single byte FF splits into 63 and 48, giving "_w".
    const Case cases[] = {
        {"", 0, ""},
        {"a", 1, "YQ"},
        {"ab", 2, "YWI"},
        {"abc", 3, "YWJj"},
        {"foobar", 6, "Zm9vYmFy"},
        {"\xFB\xFF\xBF", 3, "._._"},
        {"\xFF", 1, "_w"},
        {"\xFB\xF0", 2, "._A"},
        {"content:My Plugin", 17, "Y29udGVudDpNeSBQbHVnaW4"},
    };
    for (const Case& c : cases)
    {
        const std::string encoded = TakeEncoded(Base64EncodeNameSafe(c.input, c.length));
        EXPECT_EQ(encoded, c.expected) << "length " << c.length;
        // Fails on '+', '/' and '=' in particular, whatever the expected column says.
        EXPECT_EQ(encoded.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._"),
                  std::string::npos);
    }
}
