#pragma once

// Readers of OVML attribute values that element handlers use on any attribute
// set. They never log: a value that does not read falls back to the default.
// Numbers are read in the classic locale whatever the thread's locale.

#include <cstdint>

namespace Orvel::Core
{
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Orvel::Core

namespace Orvel::Skin
{

struct CColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const CColor&, const CColor&) = default;
};

// True when the value equals the text byte for byte, or both are absent (null).
bool IsValueEqual(const Core::IConstNamedAttributes& attributes, const char* name, const char* text);
// The value is "false" or "0".
bool IsValueFalse(const Core::IConstNamedAttributes& attributes, const char* name);
// The value is "true" or "1".
bool GetBoolAttribute(const Core::IConstNamedAttributes& attributes, const char* name);

// The leading decimal integer ("12px" gives 12, saturated to the int range);
// else 1 for "true", 0 for "false", else the default.
int GetIntAttribute(const Core::IConstNamedAttributes& attributes, const char* name, int defaultValue);
// As GetIntAttribute, but the whole non-empty text must be the integer.
int GetAttributeStrictInt(const Core::IConstNamedAttributes& attributes, const char* name, int defaultValue);
// The leading number; else 1 for "true", 0 for "false", else the default.
double GetDoubleValue(const Core::IConstNamedAttributes& attributes, const char* name, double defaultValue);
float GetFloatValue(const Core::IConstNamedAttributes& attributes, const char* name, float defaultValue);
// The whole text must be the number; absent gives the default, empty 0.
double GetAttributeStrictNumber(const Core::IConstNamedAttributes& attributes, const char* name,
                                double defaultValue);

// "#RRGGBB": when the value holds a '#', the hexadecimal digits after its first
// character give red, green and blue; otherwise `out` is the default.
CColor& GetColorAttribute(CColor& out, const Core::IConstNamedAttributes& attributes, const char* name,
                          const CColor& defaultValue);

// Copies the attributes whose names begin with the prefix into the target,
// without the prefix; an empty prefix copies every attribute.
void CopyPrefixedAttributes(const Core::IConstNamedAttributes& source, Core::INamedAttributes& target,
                            const char* prefix);

// "boolean" gives 0, "integer" and "enumeration" 1, anything else the default.
unsigned GetParamTypeAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                               unsigned defaultValue);
// The response-curve keyword as a curve code ("log3" 0 ... "exp3" 12); absent
// or unknown (case counts) gives 6, linear.
unsigned GetResponseCurveAttribute(const Core::IConstNamedAttributes& attributes, const char* name);

// The value as a path (a new array, delete[]), '\\' read as '/': an absolute
// path normalised, a relative one joined to the directory and normalised;
// "" for an empty value, null for an absent one. No test of existence.
char* GetPathAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                       const char* directory);

} // namespace Orvel::Skin
