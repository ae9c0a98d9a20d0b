#pragma once

// Texts read from hosted plug-ins, made valid UTF-8.

#include <string>

namespace Orvel::Audio::Hosting
{

// Valid UTF-8 stays; otherwise the bytes are read as Latin-1 (the one-byte
// code page older plug-ins write) and any sequence still invalid is replaced.
std::string MakeHostedTextUTF8(const char* text);

// The text of a fixed buffer the plug-in filled: at most `size` bytes, cut at
// the first zero (an unterminated answer ends at the buffer's end).
std::string ReadHostedTextBuffer(const char* buffer, std::size_t size);

// UTF-16 text of a fixed buffer the plug-in filled (at most `units` code
// units, cut at the first zero) as UTF-8; unpaired surrogates become U+FFFD.
std::string ReadHostedUTF16Buffer(const char16_t* buffer, std::size_t units);

// UTF-8 text into a UTF-16 buffer of `units` code units for the plug-in,
// always terminated; cut at a whole code point when it does not fit; invalid
// UTF-8 sequences become U+FFFD. Nothing for a null or empty buffer.
void WriteHostedUTF16Buffer(const char* text, char16_t* buffer, std::size_t units);

} // namespace Orvel::Audio::Hosting
