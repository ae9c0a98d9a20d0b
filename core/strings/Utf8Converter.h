#pragma once

// A reusable holder for conversions between UTF-8 and UTF-16 (char16_t).
// Results live in the holder's buffers: a result stays valid until the next
// conversion of the same direction, a Detach call or Utf8ConverterFree.
// Both buffers only grow; a conversion that fits reuses them.
//
// Conversions validate their input: malformed UTF-8 (overlong forms, encoded
// surrogates, values above U+10FFFF, cut sequences) and unpaired UTF-16
// surrogates give a null result. An empty text gives "", a null text null.
// A holder belongs to one thread at a time.
namespace Orvel::System
{

// Code pages accepted by the code-page forms. Text on this system is always
// UTF-8, so the ANSI page means UTF-8 too; any other page fails.
constexpr unsigned kCodePageAnsi = 0;
constexpr unsigned kCodePageUtf8 = 65001;

struct Utf8Converter
{
    Utf8Converter() = default;
    Utf8Converter(const Utf8Converter&) = delete;
    Utf8Converter& operator=(const Utf8Converter&) = delete;
    // Frees both buffers, as Utf8ConverterFree.
    ~Utf8Converter();

    int wideCapacity = 0;      // char16_t units allocated in `wide`
    int narrowCapacity = 0;    // bytes allocated in `narrow`
    char16_t* wide = nullptr;  // owned, new[]
    char* narrow = nullptr;    // owned, new[]
};

// Text in `codePage` to UTF-16, in the holder's wide buffer.
const char16_t* Utf8ConverterMultiByteToWide(Utf8Converter* holder, unsigned codePage, const char* text);
// UTF-16 to text in `codePage`, in the holder's narrow buffer.
const char* Utf8ConverterWideToMultiByte(Utf8Converter* holder, unsigned codePage, const char16_t* text);

const char16_t* Utf8ConverterToWide(Utf8Converter* holder, const char* text);
const char* Utf8ConverterWideToUtf8(Utf8Converter* holder, const char16_t* text);

// As the two above, but the caller takes the result (delete[]) and the holder
// forgets that buffer.
char16_t* Utf8ConverterDetachWide(Utf8Converter* holder, const char* text);
char* Utf8ConverterDetachUtf8(Utf8Converter* holder, const char16_t* text);

// Deletes both buffers and zeroes the holder; the holder may be used again.
void Utf8ConverterFree(Utf8Converter* holder);

} // namespace Orvel::System
