#include "core/strings/StringFunctions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Orvel::Core
{
namespace
{

// One immutable "C" locale object for the whole process. Locale objects may be used
// by several threads at once; the *_l conversions take it explicitly, so no
// thread's locale state changes for parsing at all.
locale_t ClassicLocale()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return classic;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

int ClampLength(std::size_t length) { return length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length); }

} // namespace

int SafeStringLength(const char* text) { return text ? ClampLength(std::strlen(text)) : 0; }

bool IsNullOrEmptyString(const char* text) { return !text || !*text; }

bool StringsEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    return std::strcmp(a, b) == 0;
}

bool StringsEqualN(const char* a, const char* b, int n)
{
    if (!a || !b)
        return a == b;
    return n <= 0 || std::strncmp(a, b, static_cast<std::size_t>(n)) == 0;
}

int CommonPrefixLength(const char* text, const char* other)
{
    if (!text || !other)
        return 0;
    int i = 0;
    while (text[i] && text[i] == other[i])
        ++i;
    return i;
}

int StringFind(const char* text, const char* pattern, int start)
{
    if (start < 0)
        start = 0;
    if (!pattern || start >= SafeStringLength(text))
        return -1;
    const char* found = std::strstr(text + start, pattern);
    return found ? static_cast<int>(found - text) : -1;
}

int StringFindChar(const char* text, char c, int start)
{
    if (!text)
        return -1;
    if (start < 0)
        start = 0;
    const int length = SafeStringLength(text);
    if (start > length)
        return -1;
    const void* found = std::memchr(text + start, c, static_cast<std::size_t>(length - start) + 1);
    return found ? static_cast<int>(static_cast<const char*>(found) - text) : -1;
}

int FindFirstOf(const char* text, const char* characters, int start)
{
    if (start < 0)
        start = 0;
    if (start >= SafeStringLength(text))
        return -1;
    return start + ClampLength(std::strcspn(text + start, characters ? characters : ""));
}

int FindLastCharIndex(const char* text, char c, int n)
{
    if (!text)
        return -1;
    const int length = SafeStringLength(text);
    for (int i = (n <= 0 || n > length) ? length : n; i >= 0; --i)
        if (text[i] == c)
            return i;
    return -1;
}

int CountSubStrings(const char* text, const char* pattern)
{
    if (!text || IsNullOrEmptyString(pattern))
        return 0;
    const std::size_t step = std::strlen(pattern);
    int count = 0;
    for (const char* found = std::strstr(text, pattern); found; found = std::strstr(found + step, pattern))
        ++count;
    return count;
}

int CountChar(const char* text, char c)
{
    if (!text || c == 0)
        return 0;
    int count = 0;
    for (; *text; ++text)
        if (*text == c)
            ++count;
    return count;
}

bool HasWildcards(const char* text) { return text && std::strpbrk(text, "*?") != nullptr; }

bool StringMatchesPattern(const char* text, const char* pattern, bool caseSensitive, char separator)
{
    if (!text || !pattern)
        return false;
    const auto atEnd = [separator](const char* p) { return *p == 0 || (separator != 0 && *p == separator); };
    const auto same = [caseSensitive](char a, char b) { return caseSensitive ? a == b : ToLowerAscii(a) == ToLowerAscii(b); };

    // star: pattern position just after the last '*'; mark: text position at that '*'.
    const char* star = nullptr;
    const char* mark = nullptr;
    for (;;)
    {
        if (!atEnd(text))
        {
            if (!atEnd(pattern) && (*pattern == '?' || same(*pattern, *text)))
            {
                ++pattern;
                ++text;
            }
            else if (!atEnd(pattern) && *pattern == '*')
            {
                star = ++pattern;
                mark = text;
                if (atEnd(pattern))
                    return true;
            }
            else
            {
                if (!star)
                    return false;
                if (pattern != star)
                {
                    pattern = star;
                    if (same(*text, *star))
                        ++pattern;
                }
                ++text;
            }
        }
        else if (atEnd(pattern))
            return true;
        else if (*pattern == '?')
            return false;
        else if (*pattern == '*')
            ++pattern;
        else
        {
            if (!mark || atEnd(mark))
                return false;
            text = mark++;
            pattern = star;
        }
    }
}

bool StringContainsToken(const char* token, const char* list, char separator)
{
    if (!token || !list || !*token)
        return false;
    const std::size_t tokenLength = std::strlen(token);
    if (tokenLength > std::strlen(list))
        return false;
    for (const char* found = std::strstr(list, token); found; found = std::strstr(found + 1, token))
    {
        const bool starts = found == list || found[-1] == separator;
        const char after = found[tokenLength];
        if (starts && (after == 0 || after == separator))
            return true;
    }
    return false;
}

char* DuplicateString(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = new char[size];
    std::memcpy(copy, text, size);
    return copy;
}

void AssignOwnedString(char** slot, const char* text)
{
    if (!slot || text == *slot)
        return;
    // Copy first: `text` may point into the array about to be freed.
    char* copy = DuplicateString(text);
    delete[] *slot;
    *slot = copy;
}

void UpperCaseFirstChar(char* text)
{
    if (text && *text)
        *text = ToUpperAscii(*text);
}

void ToUpperString(char* text)
{
    if (!text)
        return;
    for (; *text; ++text)
        *text = ToUpperAscii(*text);
}

int ParseDouble(const char* text, double& value)
{
    if (!text)
        return 0;
    char* end = const_cast<char*>(text);
    const locale_t classic = ClassicLocale();
    const int savedErrno = errno;
    value = classic ? strtod_l(text, &end, classic) : std::strtod(text, &end);
    errno = savedErrno;
    return ClampLength(static_cast<std::size_t>(end - text));
}

int ParseInt(const char* text, int& value, int base)
{
    if (!text || base < 0 || base == 1 || base > 36)
        return 0;
    char* end = const_cast<char*>(text);
    const locale_t classic = ClassicLocale();
    const int savedErrno = errno;
    const long parsed = classic ? strtol_l(text, &end, base, classic) : std::strtol(text, &end, base);
    errno = savedErrno;
    value = parsed > INT_MAX ? INT_MAX : parsed < INT_MIN ? INT_MIN : static_cast<int>(parsed);
    return ClampLength(static_cast<std::size_t>(end - text));
}

int FormatClassicV(char* target, std::size_t size, const char* format, std::va_list args)
{
    if (!format)
        format = "";
    const locale_t classic = ClassicLocale();
    if (!classic)
        return std::vsnprintf(target, size, format, args);
    // Switches only the calling thread, and back to exactly what it had (the
    // process-wide locale when it had no locale of its own).
    const locale_t previous = uselocale(classic);
    const int length = std::vsnprintf(target, size, format, args);
    if (previous)
        uselocale(previous);
    return length;
}

} // namespace Orvel::Core
