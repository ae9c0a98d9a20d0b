#pragma once

// Functions on plain zero-terminated strings. None keeps state; all accept null
// where a text is expected, as each comment says. Lengths and indices count bytes
// (text is UTF-8). Letter case rules are ASCII only: other bytes are never changed,
// whatever the process locale. Number parsing and formatting always use the
// classic "C" locale and never change another thread's locale.

#include <cstdarg>
#include <cstddef>

namespace Orvel::Core
{

// strlen; 0 for null.
int SafeStringLength(const char* text);
// True for null or "".
bool IsNullOrEmptyString(const char* text);
// Both null: true; one null: false; otherwise a byte comparison.
bool StringsEqual(const char* a, const char* b);
// Both non-null: the first n characters compare equal (strncmp, n <= 0 is always
// equal); otherwise true only when the pointers are equal.
bool StringsEqualN(const char* a, const char* b, int n);
// Number of leading characters equal and non-zero in both; 0 when either is null.
int CommonPrefixLength(const char* text, const char* other);

// Index of the first occurrence of `pattern` at or after `start`; -1 when start >=
// strlen(text) (null has length 0), for a null pattern or when none. A negative
// start counts as 0.
int StringFind(const char* text, const char* pattern, int start = 0);
// First index from `start` up to and including the terminator holding c; -1 for a
// null text, a start beyond the terminator or when none. A negative start counts as 0.
int StringFindChar(const char* text, char c, int start = 0);
// When start < strlen(text): the index of the first character at or after `start`
// that is one of `characters` (strlen(text) when none is); otherwise -1. A negative
// start counts as 0; null characters match nothing.
int FindFirstOf(const char* text, const char* characters, int start = 0);
// Searches backwards for c from index min(n, strlen) (from strlen when n <= 0; the
// terminator sits at strlen) down to 0; -1 for null or when none.
int FindLastCharIndex(const char* text, char c, int n = 0);
// Non-overlapping occurrences; 0 for a null text or a null or empty pattern.
int CountSubStrings(const char* text, const char* pattern);
// Occurrences of c; 0 for a null text or c = 0.
int CountChar(const char* text, char c);

// True when the text holds '*' or '?'; false for null.
bool HasWildcards(const char* text);
// Wildcard match: '?' matches one character, '*' any run (also empty). Reaching
// `separator` in the text or the pattern counts as reaching its end (0: no
// separator). Without `caseSensitive`, ASCII letters compare as lower case.
// False when either is null.
bool StringMatchesPattern(const char* text, const char* pattern, bool caseSensitive = true, char separator = 0);
// True when `token` occurs in `list` as a whole item between separators (or the
// list's ends). False when either is null or the token is "".
bool StringContainsToken(const char* token, const char* list, char separator);

// New array (delete[] by the caller) holding a copy with terminator; null for null.
char* DuplicateString(const char* text);
// Stores a new copy of `text` (null for null) in *slot and frees the previous array
// with delete[]; no change when `text` is the stored pointer itself.
void AssignOwnedString(char** slot, const char* text);
// ASCII upper case of the first character, in place; null and "" unchanged.
void UpperCaseFirstChar(char* text);
// ASCII upper case of every character, in place; null ignored.
void ToUpperString(char* text);

// strtod under the classic "C" locale ('.' as decimal point). Returns the number of
// characters consumed (0 for null, value unchanged); stores the result otherwise.
int ParseDouble(const char* text, double& value);
// strtol in `base` (0 or 2..36), saturated to the int range. Returns the number of
// characters consumed (0 for null, value unchanged); stores the result otherwise.
int ParseInt(const char* text, int& value, int base = 10);

// vsnprintf under the classic "C" locale: writes at most size bytes (terminator
// included) to `target` (may be null when size is 0) and returns the length of the
// complete result, or a negative number on an encoding error. Only the calling
// thread's locale is switched, and only for the duration of the call.
int FormatClassicV(char* target, std::size_t size, const char* format, std::va_list args);

} // namespace Orvel::Core
