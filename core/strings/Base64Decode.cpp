/*
 * Decodes Base64 in two passes: a scan of the whole text that accepts or rejects it, then a
 * conversion that relies on that result and checks nothing again. Both look characters up in one
 * table built at compile time. The allocating functions build on Base64DecodeInto, so the bit
 * handling exists once.
 */
#include "core/strings/Base64Decode.h"

#include <climits>
#include <cstring>

namespace Orvel::Core
{

namespace
{

// Alphabet values are 0 to 63, so one test `>= kPad` rejects both the pad character and foreign
// characters.
constexpr unsigned char kPad = 64;
constexpr unsigned char kInvalid = 255;

struct CDecodeTable
{
    unsigned char values[128];

    constexpr CDecodeTable() : values()
    {
        // Everything starts as invalid, so a character not set below, the zero byte included, is
        // rejected.
        for (unsigned char& value : values)
            value = kInvalid;
        for (int i = 0; i < 26; ++i)
        {
            values['A' + i] = static_cast<unsigned char>(i);
            values['a' + i] = static_cast<unsigned char>(26 + i);
        }
        for (int i = 0; i < 10; ++i)
            values['0' + i] = static_cast<unsigned char>(52 + i);
        values['+'] = 62;
        values['/'] = 63;
        values['='] = kPad;
    }
};

constexpr CDecodeTable kTable;

// The table value of a character; codes of 128 and more (negative chars
// included) are outside the alphabet.
unsigned char ValueOf(char c)
{
    const unsigned char code = static_cast<unsigned char>(c);
    return code < 128 ? kTable.values[code] : kInvalid;
}

// Every group of four holds alphabet characters, with '=' only as its last
// one or two characters (concatenated padded texts stay readable).
bool IsDecodable(const char* text, size_t length)
{
    if (text == nullptr || length % 4 != 0)
        return false;
    for (size_t i = 0; i < length; i += 4)
    {
        const unsigned char c2 = ValueOf(text[i + 2]);
        const unsigned char c3 = ValueOf(text[i + 3]);
        // The first two characters must carry data, as one byte needs 8 bits and a character gives
        // 6. "TQ==" passes; "T===" fails on its second character and "TQ=u" on the last test.
        if (ValueOf(text[i]) >= kPad || ValueOf(text[i + 1]) >= kPad || c2 == kInvalid || c3 == kInvalid ||
            (c2 == kPad && c3 != kPad))
            return false;
    }
    return true;
}

} // namespace

bool Base64IsValid(const char* text, size_t length)
{
    if (text == nullptr || length % 4 != 0)
        return false;
    size_t padding = 0;
    // The length is a multiple of 4 and not 0 here, so at least four characters exist and `length
    // - 2` stays in range.
    if (length > 0 && text[length - 1] == '=')
        padding = text[length - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i < length - padding; ++i)
    {
        if (ValueOf(text[i]) >= kPad)
            return false;
    }
    return true;
}

size_t Base64DecodedSize(const char* text, size_t length)
{
    if (length == 0 || !IsDecodable(text, length))
        return 0;
    size_t size = 0;
    for (size_t i = 0; i < length; i += 4)
    {
        size += 3;
        if (ValueOf(text[i + 3]) == kPad)
        {
            --size;
            if (ValueOf(text[i + 2]) == kPad)
                --size;
        }
    }
    return size;
}

size_t Base64DecodeInto(unsigned char* buffer, const char* text)
{
    if (text == nullptr)
        return 0;
    const size_t length = std::strlen(text);
    const size_t size = Base64DecodedSize(text, length);
    // Every accepted group gives at least one byte, so 0 means an empty or rejected text, and the
    // buffer stays unwritten.
    if (size == 0)
        return 0;
    unsigned char* out = buffer;
    for (size_t i = 0; i < length; i += 4)
    {
        // "TWFu" gives 19, 22, 5, 46. The bytes are 76 | 1 = 77, then 1 | 352 cut to 97, then 46 |
        // 320 cut to 110: "Man". The casts drop the bits above the low eight.
        const unsigned c0 = ValueOf(text[i]);
        const unsigned c1 = ValueOf(text[i + 1]);
        const unsigned c2 = ValueOf(text[i + 2]);
        const unsigned c3 = ValueOf(text[i + 3]);
        *out++ = static_cast<unsigned char>((c0 << 2) | ((c1 >> 4) & 3));
        if (c2 != kPad || c3 != kPad)
            *out++ = static_cast<unsigned char>(((c2 >> 2) & 15) | (c1 << 4));
        if (c3 != kPad)
            *out++ = static_cast<unsigned char>((c3 & 63) | (c2 << 6));
    }
    return size;
}

unsigned char* Base64DecodeAlloc(const char* text, size_t& size)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    // Checked separately because a decoded size of 0 cannot tell a rejected text from the empty
    // one, which must give a non-null array.
    if (!IsDecodable(text, length))
        return nullptr;
    const size_t decoded = Base64DecodedSize(text, length);
    unsigned char* bytes = new unsigned char[decoded];
    Base64DecodeInto(bytes, text);
    size = decoded;
    return bytes;
}

unsigned char* Base64DecodeToSize(const char* text, int& size)
{
    size_t decoded = 0;
    unsigned char* bytes = Base64DecodeAlloc(text, decoded);
    // Covers both failures: `bytes` may be null here, which delete[] accepts.
    if (bytes == nullptr || decoded > static_cast<size_t>(INT_MAX))
    {
        delete[] bytes;
        size = 0;
        return nullptr;
    }
    size = static_cast<int>(decoded);
    return bytes;
}

} // namespace Orvel::Core
