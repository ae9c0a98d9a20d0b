/*
 * Converts zero-terminated text between UTF-8 and UTF-16 in two passes over the input. The first
 * pass checks and measures the whole text, so malformed input gives null before the holder's
 * buffer is touched; the second writes and relies on that check. The holder owns one buffer per
 * direction and reuses it, so a returned pointer lasts until the next conversion in that
 * direction, a detach or a free. The detach functions hand the buffer to the caller instead.
 */
#include "core/Utf8Converter.h"

#include <climits>
#include <cstddef>

namespace Orvel::System
{
namespace
{

// The page is only checked, never used to choose a decoder: both accepted values take the same
// UTF-8 path.
bool IsSupportedCodePage(unsigned codePage)
{
    return codePage == kCodePageUtf8 || codePage == kCodePageAnsi;
}

// Decodes one code point at `text`; returns the bytes it takes, 0 when the
// sequence there is malformed.
int DecodeUtf8(const unsigned char* text, char32_t& codePoint)
{
    const unsigned char lead = text[0];
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }
    int length;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        minimum = 0x80;
        codePoint = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        minimum = 0x800;
        codePoint = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        minimum = 0x10000;
        codePoint = lead & 0x07;
    }
    else
        return 0;

    // A terminator is not a continuation byte, so a cut sequence stops here.
    for (int i = 1; i < length; ++i)
    {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    // Refuses overlong forms, since C0 AF would give 0x2F, below the two-byte minimum 0x80, as
    // well as encoded surrogates and values past the Unicode range.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

// Decodes one code point at `text`; returns the units it takes, 0 for an
// unpaired surrogate.
int DecodeUtf16(const char16_t* text, char32_t& codePoint)
{
    const char16_t first = text[0];
    if (first < 0xD800 || first > 0xDFFF)
    {
        codePoint = first;
        return 1;
    }
    // Reading text[1] stays in bounds: `first` is not the terminator, and a terminator in second
    // place fails the range test.
    if (first > 0xDBFF || text[1] < 0xDC00 || text[1] > 0xDFFF)
        return 0;
    // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200) = 0x1F600.
    codePoint = 0x10000 + ((static_cast<char32_t>(first - 0xD800) << 10) | (text[1] - 0xDC00));
    return 2;
}

// Must agree with the branches of EncodeUtf8, because the buffer is sized from this count.
int Utf8Length(char32_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
}

// Returns the position after the last byte written; the caller provides the room and adds the
// terminator.
char* EncodeUtf8(char32_t codePoint, char* out)
{
    if (codePoint < 0x80)
        *out++ = static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

// UTF-16 units needed for `text` (terminator excluded); -1 when it is malformed
// or too long for the holder.
long long CountUtf16Units(const char* text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    long long units = 0;
    while (*p)
    {
        char32_t codePoint = 0;
        const int length = DecodeUtf8(p, codePoint);
        if (length == 0)
            return -1;
        p += length;
        units += codePoint >= 0x10000 ? 2 : 1;
        // Stopping at INT_MAX itself leaves room for the terminator: the caller's units + 1 still
        // fits an int.
        if (units >= INT_MAX)
            return -1;
    }
    return units;
}

// UTF-8 bytes needed for `text` (terminator excluded); -1 when it is malformed
// or too long for the holder.
long long CountUtf8Bytes(const char16_t* text)
{
    long long bytes = 0;
    while (*text)
    {
        char32_t codePoint = 0;
        const int length = DecodeUtf16(text, codePoint);
        if (length == 0)
            return -1;
        text += length;
        bytes += Utf8Length(codePoint);
        if (bytes >= INT_MAX)
            return -1;
    }
    return bytes;
}

// Grows only, and does not keep the old text, as callers rewrite the buffer from its start.
template<class T>
void EnsureCapacity(T*& buffer, int& capacity, int needed)
{
    if (needed <= capacity)
        return;
    delete[] buffer;
    buffer = new T[static_cast<std::size_t>(needed)];
    capacity = needed;
}

} // namespace

Utf8Converter::~Utf8Converter()
{
    Utf8ConverterFree(this);
}

// Empty text gives an empty string, so null always means refusal. The text may be the holder's own
// narrow buffer, since only the wide one is written.
const char16_t* Utf8ConverterMultiByteToWide(Utf8Converter* holder, unsigned codePage, const char* text)
{
    if (!holder || !text || !IsSupportedCodePage(codePage))
        return nullptr;
    const long long units = CountUtf16Units(text);
    if (units < 0)
        return nullptr;
    EnsureCapacity(holder->wide, holder->wideCapacity, static_cast<int>(units) + 1);

    const auto* p = reinterpret_cast<const unsigned char*>(text);
    char16_t* out = holder->wide;
    while (*p)
    {
        char32_t codePoint = 0;
        // A length of 0 would loop here forever; the counting pass has ruled it out.
        p += DecodeUtf8(p, codePoint);
        if (codePoint >= 0x10000)
        {
            // 0x1F600 leaves 0xF600, which splits into D83D and DE00.
            codePoint -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        }
        else
            *out++ = static_cast<char16_t>(codePoint);
    }
    *out = 0;
    return holder->wide;
}

const char* Utf8ConverterWideToMultiByte(Utf8Converter* holder, unsigned codePage, const char16_t* text)
{
    if (!holder || !text || !IsSupportedCodePage(codePage))
        return nullptr;
    const long long bytes = CountUtf8Bytes(text);
    if (bytes < 0)
        return nullptr;
    EnsureCapacity(holder->narrow, holder->narrowCapacity, static_cast<int>(bytes) + 1);

    char* out = holder->narrow;
    while (*text)
    {
        char32_t codePoint = 0;
        text += DecodeUtf16(text, codePoint);
        out = EncodeUtf8(codePoint, out);
    }
    *out = 0;
    return holder->narrow;
}

const char16_t* Utf8ConverterToWide(Utf8Converter* holder, const char* text)
{
    return Utf8ConverterMultiByteToWide(holder, kCodePageUtf8, text);
}

const char* Utf8ConverterWideToUtf8(Utf8Converter* holder, const char16_t* text)
{
    return Utf8ConverterWideToMultiByte(holder, kCodePageUtf8, text);
}

// The caller releases the result with delete[]. After a failure the holder keeps its buffer.
char16_t* Utf8ConverterDetachWide(Utf8Converter* holder, const char* text)
{
    if (!Utf8ConverterToWide(holder, text))
        return nullptr;
    char16_t* result = holder->wide;
    holder->wide = nullptr;
    // Must drop to 0 with the pointer, or EnsureCapacity would skip the allocation and the next
    // conversion would write through null.
    holder->wideCapacity = 0;
    return result;
}

char* Utf8ConverterDetachUtf8(Utf8Converter* holder, const char16_t* text)
{
    if (!Utf8ConverterWideToUtf8(holder, text))
        return nullptr;
    char* result = holder->narrow;
    holder->narrow = nullptr;
    holder->narrowCapacity = 0;
    return result;
}

// Resetting the fields lets the holder be used again, and lets the destructor repeat this call
// harmlessly.
void Utf8ConverterFree(Utf8Converter* holder)
{
    if (!holder)
        return;
    delete[] holder->wide;
    delete[] holder->narrow;
    holder->wide = nullptr;
    holder->narrow = nullptr;
    holder->wideCapacity = 0;
    holder->narrowCapacity = 0;
}

} // namespace Orvel::System
