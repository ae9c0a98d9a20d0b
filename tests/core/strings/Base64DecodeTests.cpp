/*
 * Checks Base64 decoding through its entry points: asking for the decoded size, decoding into a
 * given buffer, decoding into a new array, and validating a text. Text is read in groups of four
 * characters that give three bytes, or fewer when padded. The tests also pin down the failure
 * contract, where rejected text yields zero or null and leaves the caller's buffer alone.
 * Validation is stricter than decoding, as it allows padding at the very end only.
 */
#include "core/strings/Base64Decode.h"

#include "core/strings/TextEncoding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Orvel::Core;

namespace
{

// Measures with strlen, so an expected value cannot contain a zero byte.
std::vector<unsigned char> Bytes(const char* text)
{
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

// Takes ownership of the returned array. A rejected text and an empty one both give an empty
// vector here, so tests that must tell them apart call the decoder directly.
std::vector<unsigned char> Decode(const char* text)
{
    size_t size = 12345;
    std::unique_ptr<unsigned char[]> bytes(Base64DecodeAlloc(text, size));
    if (!bytes)
        return {};
    return std::vector<unsigned char>(bytes.get(), bytes.get() + size);
}

} // namespace

TEST(Base64Decode, DecodesWholeAndPaddedGroups)
{
    struct Case
    {
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFuTWFu", "ManMan"},
        {"aGVsbG8gd29ybGQ=", "hello world"},
        {"Pz8/Pj4+", "\x3F\x3F\x3F>>>"},
        // Padding counts in every group, not only the last.
        {"TQ==TWFu", "MMan"},
    };
    for (const Case& c : cases)
    {
        // The size is predicted from the text alone and must agree with the bytes produced:
        // TQ==TWFu has two groups, giving 1 + 3 = 4.
        EXPECT_EQ(Base64DecodedSize(c.text, std::strlen(c.text)), std::strlen(c.bytes)) << c.text;
        EXPECT_EQ(Decode(c.text), Bytes(c.bytes)) << c.text;
    }
}

TEST(Base64Decode, RoundTripsEveryByteValueAtEveryPaddingLength)
{
    std::vector<unsigned char> all(256);
    // Descending values put 0xFF first, so even the shortest lengths carry bytes with the high bit
    // set.
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(255 - i);
    // The lengths leave remainders 0, 1 and 2 when divided by three, at both ends of the range:
    // 254 leaves 2, 255 leaves 0 and 256 leaves 1.
    for (size_t length : {0u, 1u, 2u, 3u, 254u, 255u, 256u})
    {
        std::unique_ptr<char[]> text(Base64EncodeStandard(all.data(), length));
        ASSERT_TRUE(Base64IsValid(text.get(), std::strlen(text.get())));
        // One spare byte behind the data serves as a guard against writing too far.
        std::vector<unsigned char> buffer(length + 1, 0xAA);
        EXPECT_EQ(Base64DecodeInto(buffer.data(), text.get()), length);
        EXPECT_EQ(std::vector<unsigned char>(buffer.begin(), buffer.begin() + length),
                  std::vector<unsigned char>(all.begin(), all.begin() + length));
        EXPECT_EQ(buffer[length], 0xAA) << "wrote past the decoded size";
    }
}

TEST(Base64Decode, RejectedTextsDecodeToNothing)
{
    for (const char* text : {static_cast<const char*>(nullptr), "TWFuT", "TWF", "T"})
    {
        // Null is given the length 4, a whole group, so it must be refused for the pointer and not
        // for the length.
        const size_t length = text ? std::strlen(text) : 4;
        EXPECT_EQ(Base64DecodedSize(text, length), 0u);

        unsigned char buffer[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(Base64DecodeInto(buffer, text), 0u);
        EXPECT_EQ(buffer[0], 7) << "wrote into the buffer";

        size_t size = 99;
        // The two allocating functions differ on failure: this one leaves the size untouched,
        // while Base64DecodeToSize sets it to 0.
        EXPECT_EQ(Base64DecodeAlloc(text, size), nullptr);
        EXPECT_EQ(size, 99u) << "size touched";

        int intSize = 99;
        EXPECT_EQ(Base64DecodeToSize(text, intSize), nullptr);
        EXPECT_EQ(intSize, 0);
    }
}

TEST(Base64Decode, EmptyTextGivesAnEmptyArray)
{
    size_t size = 99;
    std::unique_ptr<unsigned char[]> bytes(Base64DecodeAlloc("", size));
    // An empty text is valid, and a non-null array of size 0 distinguishes it from a rejected one.
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, 0u);

    int intSize = 99;
    std::unique_ptr<unsigned char[]> sized(Base64DecodeToSize("TWE=", intSize));
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(intSize, 2);
    EXPECT_EQ(std::memcmp(sized.get(), "Ma", 2), 0);
}

TEST(Base64Decode, CharactersOutsideTheAlphabetRejectTheText)
{
    // These texts have lengths divisible by four, so the characters themselves must cause the
    // refusal. The literals are split after the hex escapes because the following F would
    // otherwise be read as another hex digit. Bytes 0x80 and 0xFF are negative where plain char is
    // signed.
    for (const char* text : {"T!Fu", "T\x80" "Fu", "T\xFF" "Fu", "T\x7F" "Fu", "TW=u", "=WFu", "T=Fu", "TWFu TQ="})
    {
        const size_t length = std::strlen(text);
        EXPECT_FALSE(Base64IsValid(text, length)) << text;
        EXPECT_EQ(Base64DecodedSize(text, length), 0u) << text;

        unsigned char buffer[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(Base64DecodeInto(buffer, text), 0u) << text;
        EXPECT_EQ(buffer[0], 7) << "wrote into the buffer";

        size_t size = 99;
        EXPECT_EQ(Base64DecodeAlloc(text, size), nullptr) << text;
        EXPECT_EQ(size, 99u) << "size touched";

        int intSize = 99;
        EXPECT_EQ(Base64DecodeToSize(text, intSize), nullptr) << text;
        EXPECT_EQ(intSize, 0);
    }
}

TEST(Base64IsValid, AcceptsOnlyTheAlphabetAndFinalPadding)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    // At most two padding characters may end the text. TQ==TWFu is invalid here although the
    // decoder accepts it, and the URL-safe letters - and _ are not part of this alphabet.
    const Case cases[] = {
        {"", true},
        {"TWFu", true},
        {"TWE=", true},
        {"TQ==", true},
        {"ab+/09AZ", true},
        {"TWF", false},
        {"TWFuT", false},
        {"T===", false},
        {"====", false},
        {"TQ==TWFu", false},
        {"TW=u", false},
        {"TWFu TQ=", false},
        {"TW-_", false},
        {"TW\xC3\xA4", false},
        {"TW\nu", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Base64IsValid(c.text, std::strlen(c.text)), c.valid) << c.text;
    // Null is invalid even with length 0, unlike the empty text.
    EXPECT_FALSE(Base64IsValid(nullptr, 0));
}
