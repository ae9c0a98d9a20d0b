// The skin parser's readers of numbers, formulas and file attributes.

#include <cstring>
#include <memory>
#include <string>

#include "core/strings/CharString.h"
#include "core/base/NumericCast.h"
#include "core/files/Paths.h"
#include "core/strings/StringFunctions.h"
#include "math/formula/FormulaBuilder.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"

namespace Orvel::Skin
{
namespace
{

// Concatenates the parts in [first, last). A `last` beyond the list is cut to its size, null
// entries add nothing and an empty range gives an empty string: {"a", null, "b"} from 0 to 3 gives
// "ab".
std::string JoinParts(const std::vector<const char*>& parts, std::size_t first, std::size_t last)
{
    std::string joined;
    for (std::size_t index = first; index < last && index < parts.size(); ++index)
    {
        if (parts[index] != nullptr)
            joined += parts[index];
    }
    return joined;
}

} // namespace

void CSkinParser::LogInvalidFormula(const char* text)
{
    Log(0, "Line " + std::to_string(GetCurrentLineNumber()) + ":'" + text + "' is an invalid formula.");
}

// A missing or empty attribute is a success that leaves `value` as it was, so callers set their
// default first. GetIntOrFormula differs: it stores 0 in that case. After a false result `value`
// is unchanged too.
bool CSkinParser::GetNumberOrFormula(const Core::IConstNamedAttributes& attributes, const char* name,
                                     double& value)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || text[0] == 0)
        return true;
    double number = 0.0;
    // The text is a plain number only when the parse used all of it. In "12+3" the number ends
    // before the text does, so the text goes on to the formula builder.
    if (Core::ParseDouble(text, number) == Core::SafeStringLength(text))
    {
        value = number;
        return true;
    }
    if (const Math::IConstant* constant = GetFormulaConstant(text))
    {
        value = constant->GetValue();
        return true;
    }
    LogInvalidFormula(text);
    return false;
}

bool CSkinParser::GetIntOrFormula(const Core::IConstNamedAttributes& attributes, const char* name, int& value)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr || text[0] == 0)
    {
        value = 0;
        return true;
    }
    int number = 0;
    if (Core::ParseInt(text, number, 10) == Core::SafeStringLength(text))
    {
        value = number;
        return true;
    }
    if (const Math::IConstant* constant = GetFormulaConstant(text))
    {
        // Truncated toward zero and clamped: a value beyond the int range must
        // not turn into an arbitrary count.
        value = Core::SaturatingCast<int>(constant->GetValue());
        return true;
    }
    LogInvalidFormula(text);
    return false;
}

// The returned constant belongs to the cache, so callers must not delete it. A formula that cannot
// be built is cached as null: it is not built again, but each reader that meets it still logs it.
const Math::IConstant* CSkinParser::GetFormulaConstant(const char* formula)
{
    if (formula == nullptr)
        return nullptr;
    const auto cached = m_formulaCache.find(std::string_view(formula));
    if (cached != m_formulaCache.end())
        return cached->second.get();
    Math::CConstantFormulaBuilder builder;
    std::unique_ptr<Math::IConstant> constant(builder.Build(formula));
    // Taken before the move below, which leaves `constant` empty; the object itself keeps its
    // address inside the cache.
    const Math::IConstant* result = constant.get();
    if (formula[0] != 0)
        m_formulaCache.emplace(formula, std::move(constant));
    return result;
}

// Ends the life of the cached constants, so no pointer from GetFormulaConstant may be used after
// this.
void CSkinParser::ClearFormulaCache()
{
    m_formulaCache.clear();
}

// Looks for the attribute `name` + `suffix` first. Failing that, it takes the path in plain `name`
// and inserts `derivedSuffix` before the extension: "a.png" with "_hot" gives "a_hot.png". A null
// `derivedSuffix` turns this fallback off. The derived path is returned without a test that the
// file exists, unlike in FindDerivedFile.
char* CSkinParser::GetFileAttribute(const Core::IConstNamedAttributes& attributes, const char* name,
                                    const char* suffix, const char* derivedSuffix)
{
    const std::string attribute =
        std::string(name != nullptr ? name : "") + (suffix != nullptr ? suffix : "");
    char* path = GetPathAttribute(attributes, attribute.c_str(), GetCurrentDirectory());
    if (path != nullptr || derivedSuffix == nullptr)
        return path;
    char* base = GetPathAttribute(attributes, name, GetCurrentDirectory());
    if (base == nullptr)
        return nullptr;
    Core::CCharString derived(base, true);
    Core::InsertBeforeExtension(derived, derivedSuffix);
    return derived.CloneAsArray();
}

char* CSkinParser::GetJoinedFileAttribute(const Core::IConstNamedAttributes& attributes,
                                          const std::vector<const char*>& parts)
{
    return GetPathAttribute(attributes, JoinParts(parts, 0, parts.size()).c_str(), GetCurrentDirectory());
}

// Splits the parts into an attribute name and a file name suffix, longest attribute name first.
// For {"image", "_hot", "_down"} it tries "image_hot_down" with no suffix, "image_hot" with
// "_down", then "image" with "_hot_down". The first split whose file exists wins.
char* CSkinParser::FindDerivedFile(const Core::IConstNamedAttributes& attributes,
                                   const std::vector<const char*>& parts)
{
    // At least one part must remain to name an attribute. The count is unsigned, so the loop has
    // to stop at 1; an empty list makes no pass.
    for (std::size_t count = parts.size(); count >= 1; --count)
    {
        char* base = GetPathAttribute(attributes, JoinParts(parts, 0, count).c_str(), GetCurrentDirectory());
        if (base == nullptr)
            continue;
        Core::CCharString derived(base, true);
        Core::InsertBeforeExtension(derived, JoinParts(parts, count, parts.size()).c_str());
        // The searches below probe the same paths repeatedly; FileExists remembers its answers, so
        // a repeat does not go to the disk.
        if (FileExists(derived.GetString()))
            return derived.CloneAsArray();
    }
    return nullptr;
}

// An attribute with the full joined name is returned even if its file does not exist. Otherwise
// trailing parts are dropped one at a time, and each shorter list goes through all the splits of
// FindDerivedFile, so the most specific match is found first.
char* CSkinParser::FindFileAttribute(const Core::IConstNamedAttributes& attributes,
                                     const std::vector<const char*>& parts)
{
    if (char* joined = GetJoinedFileAttribute(attributes, parts))
        return joined;
    for (std::size_t count = parts.size(); count >= 1; --count)
    {
        const std::vector<const char*> head(parts.begin(),
                                            parts.begin() + static_cast<std::ptrdiff_t>(count));
        if (char* found = FindDerivedFile(attributes, head))
            return found;
    }
    return nullptr;
}

// Drops parts from the end and, for each remaining head, suffixes from the front. With parts {"a",
// "b"} and suffixes {"x", "y"} the lists tried are abxy, aby, axy and ay. The last suffix is kept
// in each of them; without suffixes only the joined attribute is tried.
char* CSkinParser::FindFileAttributeWithSuffixes(const Core::IConstNamedAttributes& attributes,
                                                 const std::vector<const char*>& parts,
                                                 const std::vector<const char*>& suffixes)
{
    std::vector<const char*> all(parts);
    all.insert(all.end(), suffixes.begin(), suffixes.end());
    if (char* joined = GetJoinedFileAttribute(attributes, all))
        return joined;
    for (std::size_t count = parts.size(); count >= 1; --count)
    {
        for (std::size_t first = 0; first < suffixes.size(); ++first)
        {
            std::vector<const char*> list(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count));
            list.insert(list.end(), suffixes.begin() + static_cast<std::ptrdiff_t>(first), suffixes.end());
            if (char* found = FindDerivedFile(attributes, list))
                return found;
        }
    }
    return nullptr;
}

} // namespace Orvel::Skin
