/*
 * Converts a class identifier between its 16 bytes and its hex text. Both directions put the high
 * half of a byte first, so what ToString writes reads back through FromString to equal bytes.
 */
#include "platform/vst3/VST3ClassID.h"

namespace Orvel::Platform::VST3
{

namespace
{

int ClassIDHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

CVST3ClassID CVST3ClassID::FromWords(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    return CVST3ClassID(MakeIID(l1, l2, l3, l4).bytes);
}

bool CVST3ClassID::FromString(const char* text, CVST3ClassID& id)
{
    if (text == nullptr)
        return false;
    TUID bytes;
    for (int i = 0; i < 16; ++i)
    {
        const int high = ClassIDHexDigitValue(text[2 * i]);
        // The second digit is read only after a valid first one, so a text that ends early is
        // never read past its terminator.
        const int low = high < 0 ? -1 : ClassIDHexDigitValue(text[2 * i + 1]);
        if (low < 0)
            return false;
        // "Fa" gives 15 * 16 + 10 = 250.
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    if (text[32] != '\0')
        return false;
    id = CVST3ClassID(bytes);
    return true;
}

void CVST3ClassID::ToString(char text[33]) const
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i)
    {
        // Where char is signed, a byte of 0x80 or more would be negative here, and its shifted
        // value would index before the digits.
        const auto byte = static_cast<unsigned char>(m_bytes[i]);
        text[2 * i] = digits[byte >> 4];
        text[2 * i + 1] = digits[byte & 0x0F];
    }
    text[32] = '\0';
}

bool CVST3ClassID::IsValid() const
{
    for (char b : m_bytes)
        if (b != 0)
            return true;
    return false;
}

} // namespace Orvel::Platform::VST3
