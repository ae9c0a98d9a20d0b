#pragma once

// Text helpers of the drawing layer: UTF-8 made safe for cairo, the abbreviation
// that text drawers use to fit a label into its width, and case conversion.

#include "core/strings/CharString.h"

#include <string>

namespace Orvel::Graphics
{

// `text` itself when it is valid UTF-8 (null gives ""), otherwise a copy in
// `scratch` with every invalid sequence replaced by U+FFFD. cairo puts a context
// into a permanent error state on invalid UTF-8, losing every later drawing.
const char* SafeUtf8(const char* text, std::string& scratch);

// A form of the text of at most maxLength characters (code points), made by dropping
// the characters of least weight first: spaces from the right; then, word by word
// from the last, punctuation, vowels after a word's first letter, doubled letters,
// and inner letters; last, a cut. Only U+0020 separates words. Characters outside
// ASCII count as lowercase consonants: they may be dropped as inner letters but are
// never vowels or punctuation, and no cut falls inside a UTF-8 sequence. Invalid UTF-8
// is first replaced by U+FFFD.
Core::TDynamicVector<char> AbbreviateText(const Core::TDynamicVector<char>& text, int maxLength);

// The text in lower or upper case by the Unicode simple case mappings; a new array
// that the caller frees with delete[] (null for a null text). Invalid sequences
// become U+FFFD.
char* ToLowerUTF8(const char* text);
char* ToUpperUTF8(const char* text);

} // namespace Orvel::Graphics
