/*
 * Turns the text of named attributes into typed values for element handlers. The readers fetch the
 * text with GetValue, test it against fixed words or hand it to a number parser, and fall back to
 * a default or a fixed result when nothing fits. Nothing is kept between calls, so the result
 * depends on the arguments alone. CopyPrefixedAttributes is the one function that writes to an
 * attribute set, and GetPathAttribute the one that hands memory to its caller.
 */
#include "skin/SkinAttributes.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "core/strings/CharString.h"
#include "core/objects/NamedAttributes.h"
#include "core/base/NumericCast.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"

namespace Orvel::Skin
{
namespace
{

// A null value matches no text, so the readers can pass on the result of GetValue for an absent
// attribute without a test of their own.
bool Equals(const char* value, const char* text)
{
    return value != nullptr && std::strcmp(value, text) == 0;
}

} // namespace

bool IsValueEqual(const Core::IConstNamedAttributes& attributes, const char* name, const char* text)
{
    return Core::StringsEqual(attributes.GetValue(name), text);
}

bool IsValueFalse(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    // The match is exact and case counts. A value such as "no" is neither false here nor true in
    // GetBoolAttribute, so the one is not the negation of the other.
    return Equals(value, "false") || Equals(value, "0");
}

bool GetBoolAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return Equals(value, "true") || Equals(value, "1");
}

int GetIntAttribute(const Core::IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
    const char* value = attributes.GetValue(name);
    int number = 0;
    // The parser's result is the number of characters read, so anything above 0 means that a
    // number stood at the start.
    if (Core::ParseInt(value, number, 10) > 0)
        return number;
    if (Equals(value, "true"))
        return 1;
    if (Equals(value, "false"))
        return 0;
    return defaultValue;
}

int GetAttributeStrictInt(const Core::IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
    const char* value = attributes.GetValue(name);
    int number = 0;
    const int read = Core::ParseInt(value, number, 10);
    // "12px" reads 2 of its 4 characters, matches neither word below and ends at the default.
    if (read > 0 && read == Core::SafeStringLength(value))
        return number;
    if (Equals(value, "true"))
        return 1;
    if (Equals(value, "false"))
        return 0;
    return defaultValue;
}

double GetDoubleValue(const Core::IConstNamedAttributes& attributes, const char* name, double defaultValue)
{
    const char* value = attributes.GetValue(name);
    double number = 0.0;
    if (Core::ParseDouble(value, number) > 0)
        return number;
    if (Equals(value, "true"))
        return 1.0;
    if (Equals(value, "false"))
        return 0.0;
    return defaultValue;
}

float GetFloatValue(const Core::IConstNamedAttributes& attributes, const char* name, float defaultValue)
{
    // A float survives the way through double and back exactly, so the default comes out
    // unchanged.
    return static_cast<float>(GetDoubleValue(attributes, name, defaultValue));
}

double GetAttributeStrictNumber(const Core::IConstNamedAttributes& attributes, const char* name,
                                double defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return defaultValue;
    // Without this test an empty text would fail the check for characters read and give the
    // default instead of 0.
    if (value[0] == 0)
        return 0.0;
    double number = 0.0;
    const int read = Core::ParseDouble(value, number);
    if (read > 0 && read == Core::SafeStringLength(value))
        return number;
    if (Equals(value, "true"))
        return 1.0;
    if (Equals(value, "false"))
        return 0.0;
    return defaultValue;
}

CColor& GetColorAttribute(CColor& out, const Core::IConstNamedAttributes& attributes, const char* name,
                          const CColor& defaultValue)
{
    // Set first, so that the early return below leaves a complete colour in the output.
    out = defaultValue;
    const char* value = attributes.GetValue(name);
    if (value == nullptr || std::strchr(value, '#') == nullptr)
        return out;
    // "#FF8000" is read as 0xFF8000, which the shifts split into red 255, green 128 and blue 0. A
    // value that holds a '#' has at least one character, so value + 1 stays within the text.
    const unsigned long rgb = std::strtoul(value + 1, nullptr, 16);
    out.red = static_cast<std::uint8_t>((rgb >> 16) & 0xFF);
    out.green = static_cast<std::uint8_t>((rgb >> 8) & 0xFF);
    out.blue = static_cast<std::uint8_t>(rgb & 0xFF);
    return out;
}

void CopyPrefixedAttributes(const Core::IConstNamedAttributes& source, Core::INamedAttributes& target,
                            const char* prefix)
{
    const std::string_view head(prefix != nullptr ? prefix : "");
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(source.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(source.CreateValuesIterator());
    // Names and values come from two iterators advanced in step, so a pair is right only while
    // both walk the set in the same order.
    if (!names || !values)
        return;
    names->First();
    values->First();
    for (; !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
    {
        const std::string_view attribute(names->GetCurrent());
        // With the prefix "font_" the name "font_size" is stored as "size", while "font" is
        // shorter than the prefix and is skipped.
        if (head.empty())
            target.SetValue(names->GetCurrent(), values->GetCurrent());
        else if (attribute.starts_with(head))
            target.SetValue(std::string(attribute.substr(head.size())).c_str(), values->GetCurrent());
    }
}

unsigned GetParamTypeAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                               unsigned defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (Equals(value, "boolean"))
        return 0;
    if (Equals(value, "integer") || Equals(value, "enumeration"))
        return 1;
    return defaultValue;
}

unsigned GetResponseCurveAttribute(const Core::IConstNamedAttributes& attributes, const char* name)
{
    struct SKeyword
    {
        const char* text;
        unsigned code;
    };
    // No keyword maps to 6, because that is the result when the loop finds no match; a text such
    // as "linear" gets it that way.
    static constexpr SKeyword kKeywords[] = {
        {"log3", 0}, {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
        {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12},
    };
    const char* value = attributes.GetValue(name);
    for (const SKeyword& keyword : kKeywords)
    {
        if (Equals(value, keyword.text))
            return keyword.code;
    }
    return 6;
}

char* GetPathAttribute(const Core::IConstNamedAttributes& attributes, const char* name, const char* directory)
{
    const char* value = attributes.GetValue(name);
    if (value == nullptr)
        return nullptr;
    Core::CCharString path(value);
    // Returned before the join, which would otherwise turn an empty value into the directory
    // itself.
    if (value[0] == 0)
        return path.CloneAsArray();
    // Normalised before the test, so that IsAbsolutePath and the join both see the cleaned form.
    Core::NormalizePath(path);
    if (!Core::IsAbsolutePath(path))
    {
        Core::CCharString joined(directory != nullptr ? directory : "");
        Core::AppendPathComponent(joined, path.GetString());
        // The directory comes in as the caller gave it, so the joined text needs a pass of its
        // own.
        Core::NormalizePath(joined);
        return joined.CloneAsArray();
    }
    return path.CloneAsArray();
}

} // namespace Orvel::Skin
