#pragma once

// Decoding of standard Base64 (RFC 4648: letters, digits, '+' and '/', '=' as pad
// character) in groups of four characters, each giving up to three bytes.
//
// The decoders reject a whole text that has a character outside the alphabet, or
// '=' anywhere but as the last one or two characters of a group of four, so bytes
// never come from text that is not Base64. Padded groups may follow each other
// (concatenated texts); Base64IsValid is stricter and allows padding only at the end.

#include <cstddef>

namespace Orvel::Core
{

// True when the text is well-formed Base64: a length that is a multiple of 4,
// only alphabet characters, and '=' only as the last one or two characters of
// the text. The empty text is valid; null is not. Bits left unused by the
// padding are not checked.
bool Base64IsValid(const char* text, size_t length);

// The number of bytes the first `length` characters decode to: 0 for null, for 0
// and for a rejected text. Each group counts 3 bytes, one less
// when its fourth character is '=', one less again when its third is too.
size_t Base64DecodedSize(const char* text, size_t length);

// Decodes the zero-terminated text into `buffer`, which holds at least
// Base64DecodedSize bytes, and returns that size. A null or rejected text gives 0
// and writes nothing.
size_t Base64DecodeInto(unsigned char* buffer, const char* text);

// New array (delete[] by the caller) holding the decoded bytes, its size in
// `size`. Null, with `size` untouched, for a null or rejected text; the empty
// text gives an empty array and size 0.
unsigned char* Base64DecodeAlloc(const char* text, size_t& size);

// Base64DecodeAlloc with the size as int. A rejected text, or a decoded size
// beyond the int range, gives null and size 0.
unsigned char* Base64DecodeToSize(const char* text, int& size);

} // namespace Orvel::Core
