#include "core/strings/TextEncoding.h"

#include <cstring>
#include <string>

namespace Orvel::Core
{

namespace
{

char* CopyToNewArray(const std::string& text)
{
    char* result = new char[text.size() + 1];
    std::memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Length of a hexadecimal character reference "&#x<hex digits>;" starting at
// text, or 0 when text does not start with one.
size_t HexReferenceLength(const char* text)
{
    if (text[0] != '&' || text[1] != '#' || text[2] != 'x')
        return 0;
    size_t i = 3;
    while (IsHexDigit(text[i]))
        ++i;
    if (i == 3 || text[i] != ';')
        return 0;
    return i + 1;
}

std::string EncodeBase64(const unsigned char* data, size_t length, const char* alphabet, bool pad)
{
    std::string out;
    if (data == nullptr)
        return out;
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const unsigned bits = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out += alphabet[(bits >> 18) & 0x3F];
        out += alphabet[(bits >> 12) & 0x3F];
        out += alphabet[(bits >> 6) & 0x3F];
        out += alphabet[bits & 0x3F];
    }
    const size_t rest = length - i;
    if (rest == 0)
        return out;
    unsigned bits = unsigned(data[i]) << 16;
    if (rest == 2)
        bits |= unsigned(data[i + 1]) << 8;
    out += alphabet[(bits >> 18) & 0x3F];
    out += alphabet[(bits >> 12) & 0x3F];
    if (rest == 2)
        out += alphabet[(bits >> 6) & 0x3F];
    if (pad)
        out.append(3 - rest, '=');
    return out;
}

const char kStandardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kNameSafeAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._";

} // namespace

char* EscapeXmlText(const char* text)
{
    std::string out;
    if (text == nullptr)
        return CopyToNewArray(out);
    for (const char* p = text; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c)
        {
        case '&':
            if (const size_t n = HexReferenceLength(p); n > 0)
            {
                out.append(p, n);
                p += n - 1;
            }
            else
            {
                out += "&amp;";
            }
            break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (c < 0x20)
            {
                static const char kHex[] = "0123456789ABCDEF";
                out += "&#x";
                out += kHex[c >> 4];
                out += kHex[c & 0x0F];
                out += ';';
            }
            else
            {
                out += static_cast<char>(c);
            }
            break;
        }
    }
    return CopyToNewArray(out);
}

char* Base64EncodeStandard(const unsigned char* data, size_t length)
{
    return CopyToNewArray(EncodeBase64(data, length, kStandardAlphabet, true));
}

char* Base64EncodeNameSafe(const char* data, size_t length)
{
    return CopyToNewArray(
        EncodeBase64(reinterpret_cast<const unsigned char*>(data), length, kNameSafeAlphabet, false));
}

} // namespace Orvel::Core
