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

} // namespace Orvel::Audio::Hosting
