#pragma once

// Decoding of standard Base64 (RFC 4648: letters, digits, '+' and '/', '=' as pad
// character) in groups of four characters, each giving up to three bytes.
//
// The decoders do not validate: a character outside the alphabet enters the bytes
// as the value 255, and '=' counts as padding wherever it stands in a group. Text
// from outside the program should be checked with Base64IsValid first.

#include <cstddef>

namespace Orvel::Core
{

// True when the text is well-formed Base64: a length that is a multiple of 4,
// only alphabet characters, and '=' only as the last one or two characters of
// the text. The empty text is valid; null is not. Bits left unused by the
// padding are not checked.
bool Base64IsValid(const char* text, size_t length);

// The number of bytes the first `length` characters decode to: 0 for null, for 0
// and for a length that is not a multiple of 4. Each group counts 3 bytes, one
// less when its fourth character is '=', one less again when its third is too.
size_t Base64DecodedSize(const char* text, size_t length);

// Decodes the zero-terminated text into `buffer`, which holds at least
// Base64DecodedSize bytes, and returns that size. A null text or a length that is
// not a multiple of 4 gives 0 and writes nothing.
size_t Base64DecodeInto(unsigned char* buffer, const char* text);

// New array (delete[] by the caller) holding the decoded bytes, its size in
// `size`. Null, with `size` untouched, for a null text or a length that is not a
// multiple of 4; the empty text gives an empty array and size 0.
unsigned char* Base64DecodeAlloc(const char* text, size_t& size);

// Base64DecodeAlloc with the size as int. A rejected text, or a decoded size
// beyond the int range, gives null and size 0.
unsigned char* Base64DecodeToSize(const char* text, int& size);

} // namespace Orvel::Core
