#pragma once

#include <cstddef>

// Text encodings of the core: XML escaping for attribute values and character
// data, and the two Base64 alphabets used by serialised data objects.
// Every result is a new zero-terminated array; the caller frees it with delete[].
namespace Orvel::Core
{

// Escapes & < > " ' as entity references and control bytes 0x01-0x1F as
// "&#xHH;" (uppercase hex). A well-formed hexadecimal character reference
// (&#x followed by hex digits and ';') passes unchanged; every other '&',
// decimal and named references included, becomes "&amp;". Bytes from 0x20 up
// (UTF-8 sequences included) pass unchanged. A null text gives "".
char* EscapeXmlText(const char* text);

// RFC 4648 Base64 with '+' '/' and '=' padding: 4 * ceil(length / 3) characters.
// Empty input (or null data) gives "".
char* Base64EncodeStandard(const unsigned char* data, size_t length);

// Base64 bit layout with '.' and '_' for the values 62 and 63 and no padding,
// so the result holds only letters, digits, '.' and '_' and can serve as a key.
// Empty input (or null data) gives "".
char* Base64EncodeNameSafe(const char* data, size_t length);

} // namespace Orvel::Core
