/*
 * Cleans, shortens and changes the case of UTF-8 text. Abbreviation and case conversion share one
 * path: Decode passes the input through SafeUtf8 and yields one char32_t per code point, the edit
 * works on that array, and Encode writes UTF-8 again, so indexes and lengths in between count code
 * points, not bytes. AbbreviateText first sees whether dropping spaces is enough and only then
 * lets DropCharacters thin out the words.
 */
#include "graphics/drawing/TextFunctions.h"

#include <utf8cpp/utf8.h>

#include <clocale>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <locale.h>
#include <vector>

namespace Orvel::Graphics
{
namespace
{

std::u32string Decode(const char* text)
{
    std::string scratch;
    const char* valid = SafeUtf8(text, scratch);
    std::u32string out;
    // The unchecked decoder does no validation and relies on SafeUtf8 having run; scratch must
    // stay alive here because valid may point into it.
    utf8::unchecked::utf8to32(valid, valid + std::strlen(valid), std::back_inserter(out));
    return out;
}

std::string Encode(const std::u32string& text)
{
    std::string out;
    utf8::unchecked::utf32to8(text.begin(), text.end(), std::back_inserter(out));
    return out;
}

bool IsAsciiPunct(char32_t c)
{
    // The range test comes first because std::ispunct is defined only for unsigned char values and
    // EOF.
    return c < 0x80 && std::ispunct(static_cast<int>(c)) != 0;
}
// Parentheses are exempt, so they leave a text only through the final cut in AbbreviateText.
bool IsDroppablePunct(char32_t c)
{
    return IsAsciiPunct(c) && c != U'(' && c != U')';
}
bool IsVowel(char32_t c)
{
    return c == U'a' || c == U'e' || c == U'i' || c == U'o' || c == U'u' || c == U'y';
}
// ASCII capitals, digits and parentheses fail this test, so the last two passes keep them.
bool IsRemovable(char32_t c)
{
    return (c >= U'a' && c <= U'z') || c >= 0x80 || IsDroppablePunct(c);
}

// The four passes over the words, last word first, last character first; each
// removal lowers `excess`, and everything stops when it reaches 0.
void DropCharacters(std::vector<std::u32string>& words, int& excess)
{
    auto pass = [&](auto shouldRemove)
    {
        for (auto word = words.rbegin(); word != words.rend() && excess > 0; ++word)
        {
            for (std::size_t i = word->size(); i-- > 0 && excess > 0;)
            {
                if (shouldRemove(*word, i))
                {
                    word->erase(i, 1);
                    --excess;
                }
            }
        }
    };
    pass([](const std::u32string& w, std::size_t i) { return IsDroppablePunct(w[i]); });
    pass([](const std::u32string& w, std::size_t i) { return i > 0 && IsVowel(w[i]); });
    pass([](const std::u32string& w, std::size_t i)
         { return i > 0 && IsRemovable(w[i]) && w[i] == w[i - 1]; });
    for (auto word = words.rbegin(); word != words.rend() && excess > 0; ++word)
    {
        std::u32string& w = *word;
        // Visits size-2 down to 1, so the first and last letters are spared here; with size 5 the
        // indexes are 3, 2, 1. The last letter goes only if excess is still left, and a one-letter
        // word stays whole.
        for (std::size_t i = w.size() >= 2 ? w.size() - 1 : 0; i-- > 1 && excess > 0;)
        {
            if (IsRemovable(w[i]))
            {
                w.erase(i, 1);
                --excess;
            }
        }
        if (excess > 0 && w.size() >= 2 && IsRemovable(w.back()))
        {
            w.pop_back();
            --excess;
        }
    }
}

char* ConvertCase(const char* text, bool upper)
{
    if (text == nullptr)
        return nullptr;
    // The C.UTF-8 locale gives the Unicode case tables whatever the process locale is.
    static locale_t utf8Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::u32string code = Decode(text);
    for (char32_t& c : code)
    {
        // newlocale gives a null locale on failure; then only ASCII letters change case.
        if (utf8Locale != static_cast<locale_t>(nullptr))
            c = char32_t(upper ? towupper_l(wint_t(c), utf8Locale) : towlower_l(wint_t(c), utf8Locale));
        else if (c < 0x80)
            c = char32_t(upper ? std::toupper(int(c)) : std::tolower(int(c)));
    }
    const std::string out = Encode(code);
    // Sized after encoding, since a case change can alter the UTF-8 length of a character.
    char* result = new char[out.size() + 1];
    std::memcpy(result, out.c_str(), out.size() + 1);
    return result;
}

} // namespace

const char* SafeUtf8(const char* text, std::string& scratch)
{
    if (text == nullptr)
        return "";
    const std::size_t length = std::strlen(text);
    if (utf8::is_valid(text, text + length))
        return text;
    scratch.clear();
    utf8::replace_invalid(text, text + length, std::back_inserter(scratch), 0xFFFD);
    return scratch.c_str();
}

Core::TDynamicVector<char> AbbreviateText(const Core::TDynamicVector<char>& text, int maxLength)
{
    const std::u32string code = Decode(text.GetString());
    const int length = int(code.size());
    if (length < maxLength)
        return Core::TDynamicVector<char>(Encode(code).c_str());
    if (maxLength < 0)
        maxLength = 0;
    int spaces = 0;
    for (char32_t c : code)
        spaces += c == U' ' ? 1 : 0;
    // Counts what must go besides the spaces. "Hello World" with maxLength 8 gives 11 - 8 - 1 = 2;
    // DropCharacters takes the o of World, then the last o of Hello, and the result is "HellWrld".
    int excess = length - maxLength - spaces;
    if (excess <= 0)
    {
        // Dropping spaces from the right is enough.
        std::u32string out = code;
        int toRemove = length - maxLength;
        for (std::size_t i = out.size(); i-- > 0 && toRemove > 0;)
        {
            if (out[i] == U' ')
            {
                out.erase(i, 1);
                --toRemove;
            }
        }
        return Core::TDynamicVector<char>(Encode(out).c_str());
    }
    std::vector<std::u32string> words;
    std::u32string current;
    for (char32_t c : code)
    {
        if (c != U' ')
            current.push_back(c);
        else if (!current.empty())
            words.push_back(std::move(current)), current.clear();
    }
    if (!current.empty())
        words.push_back(std::move(current));
    DropCharacters(words, excess);
    std::u32string joined;
    for (const std::u32string& word : words)
        joined += word;
    // Needed when the passes spare too many characters: "ABCDEF" with maxLength 4 loses nothing in
    // them, so the cut leaves "ABCD".
    if (excess > 0)
        joined.resize(joined.size() > std::size_t(excess) ? joined.size() - std::size_t(excess) : 0);
    return Core::TDynamicVector<char>(Encode(joined).c_str());
}

char* ToLowerUTF8(const char* text)
{
    return ConvertCase(text, false);
}
char* ToUpperUTF8(const char* text)
{
    return ConvertCase(text, true);
}

} // namespace Orvel::Graphics
