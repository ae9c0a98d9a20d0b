/*
 * Converts text between plug-in buffers and UTF-8 in both directions. Reads are bounded by the
 * buffer's size as well as by a zero, and conversions put replacement characters where the input
 * cannot be decoded.
 */
#include "hosting/common/HostedText.h"

#include <utf8.h>

#include <cstring>
#include <iterator>

namespace Orvel::Audio::Hosting
{

std::string MakeHostedTextUTF8(const char* text)
{
    if (text == nullptr)
        return {};
    const std::string input(text);
    if (utf8::is_valid(input.begin(), input.end()))
        return input;
    std::string converted;
    converted.reserve(input.size() * 2);
    // The unsigned type keeps bytes from 0x80 up positive: 0xE9 becomes code point U+00E9, written
    // as the two bytes C3 A9. No byte needs more than two, hence the reserve above.
    for (unsigned char c : input)
        utf8::append(static_cast<char32_t>(c), std::back_inserter(converted));
    std::string result;
    utf8::replace_invalid(converted.begin(), converted.end(), std::back_inserter(result));
    return result;
}

std::string ReadHostedTextBuffer(const char* buffer, std::size_t size)
{
    if (buffer == nullptr)
        return {};
    // The search stops at the buffer's size, so a missing terminator does not lead past its end.
    const void* end = std::memchr(buffer, 0, size);
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : size;
    return std::string(buffer, length);
}

std::string ReadHostedUTF16Buffer(const char16_t* buffer, std::size_t units)
{
    std::string result;
    if (buffer == nullptr)
        return result;
    for (std::size_t i = 0; i < units && buffer[i] != 0; ++i)
    {
        char32_t code = buffer[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && buffer[i + 1] >= 0xDC00 && buffer[i + 1] <= 0xDFFF)
        {
            // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra increment skips the low half, which would otherwise be read as unpaired.
            code = 0x10000 + ((code - 0xD800) << 10) + (char32_t(buffer[i + 1]) - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
            code = 0xFFFD;
        utf8::append(code, std::back_inserter(result));
    }
    return result;
}

void WriteHostedUTF16Buffer(const char* text, char16_t* buffer, std::size_t units)
{
    if (buffer == nullptr || units == 0)
        return;
    std::size_t used = 0;
    if (text != nullptr)
    {
        std::string valid;
        const std::string input(text);
        utf8::replace_invalid(input.begin(), input.end(), std::back_inserter(valid));
        for (auto it = valid.begin(); it != valid.end();)
        {
            const char32_t code = utf8::next(it, valid.end());
            const std::size_t needed = code >= 0x10000 ? 2 : 1;
            // Equality stops too, which keeps one unit for the terminator: with 4 units and 2
            // used, a surrogate pair no longer fits.
            if (used + needed >= units)
                break;
            if (needed == 2)
            {
                buffer[used++] = char16_t(0xD800 + ((code - 0x10000) >> 10));
                buffer[used++] = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            }
            else
                buffer[used++] = char16_t(code);
        }
    }
    buffer[used] = 0;
}

} // namespace Orvel::Audio::Hosting
