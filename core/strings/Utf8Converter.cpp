#include "core/strings/Utf8Converter.h"

#include <utf8.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace Orvel::System
{
namespace
{

bool IsSupportedCodePage(unsigned codePage)
{
    return codePage == kCodePageUtf8 || codePage == kCodePageAnsi;
}

// Copies `text` and its terminator into the holder's buffer, growing it when
// needed; null when the text is too long for the holder's int capacity.
template<class T, class String>
const T* StoreResult(T*& buffer, int& capacity, const String& text)
{
    if (text.size() >= static_cast<std::size_t>(INT_MAX))
        return nullptr;
    const int needed = static_cast<int>(text.size()) + 1;
    if (needed > capacity)
    {
        delete[] buffer;
        buffer = new T[static_cast<std::size_t>(needed)];
        capacity = needed;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return buffer;
}

} // namespace

Utf8Converter::~Utf8Converter()
{
    Utf8ConverterFree(this);
}

const char16_t* Utf8ConverterMultiByteToWide(Utf8Converter* holder, unsigned codePage, const char* text)
{
    if (!holder || !text || !IsSupportedCodePage(codePage))
        return nullptr;
    const char* end = text + std::strlen(text);
    // The checked validation refuses cut sequences, overlong forms, encoded
    // surrogates and values above U+10FFFF, so the unchecked pass is safe.
    if (!utf8::is_valid(text, end))
        return nullptr;
    std::u16string wide;
    utf8::unchecked::utf8to16(text, end, std::back_inserter(wide));
    return StoreResult(holder->wide, holder->wideCapacity, wide);
}

const char* Utf8ConverterWideToMultiByte(Utf8Converter* holder, unsigned codePage, const char16_t* text)
{
    if (!holder || !text || !IsSupportedCodePage(codePage))
        return nullptr;
    const std::u16string_view wide(text);
    std::string narrow;
    try
    {
        utf8::utf16to8(wide.begin(), wide.end(), std::back_inserter(narrow));
    }
    catch (const utf8::exception&)
    {
        // An unpaired surrogate has no UTF-8 form.
        return nullptr;
    }
    return StoreResult(holder->narrow, holder->narrowCapacity, narrow);
}

const char16_t* Utf8ConverterToWide(Utf8Converter* holder, const char* text)
{
    return Utf8ConverterMultiByteToWide(holder, kCodePageUtf8, text);
}

const char* Utf8ConverterWideToUtf8(Utf8Converter* holder, const char16_t* text)
{
    return Utf8ConverterWideToMultiByte(holder, kCodePageUtf8, text);
}

char16_t* Utf8ConverterDetachWide(Utf8Converter* holder, const char* text)
{
    if (!Utf8ConverterToWide(holder, text))
        return nullptr;
    char16_t* result = holder->wide;
    holder->wide = nullptr;
    holder->wideCapacity = 0;
    return result;
}

char* Utf8ConverterDetachUtf8(Utf8Converter* holder, const char16_t* text)
{
    if (!Utf8ConverterWideToUtf8(holder, text))
        return nullptr;
    char* result = holder->narrow;
    holder->narrow = nullptr;
    holder->narrowCapacity = 0;
    return result;
}

void Utf8ConverterFree(Utf8Converter* holder)
{
    if (!holder)
        return;
    delete[] holder->wide;
    delete[] holder->narrow;
    holder->wide = nullptr;
    holder->narrow = nullptr;
    holder->wideCapacity = 0;
    holder->narrowCapacity = 0;
}

} // namespace Orvel::System
