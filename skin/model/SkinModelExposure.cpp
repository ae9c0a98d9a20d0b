#include "skin/model/SkinModelExposure.h"

#include <cstring>

#include "core/strings/StringFunctions.h"

namespace Orvel::AppEngine
{

namespace
{

std::string ReplaceAllIndexWildcards(const char* identifier)
{
    std::string text(identifier);
    for (std::size_t at = text.find("[*]"); at != std::string::npos; at = text.find("[*]", at + 2))
        text.replace(at, 3, "[]");
    return text;
}

// a[3].b[12].c -> a[].b[].c; after an unmatched '[' the rest is kept.
std::string WithoutIndices(const char* identifier)
{
    std::string result;
    const char* at = identifier;
    while (*at != 0)
    {
        const char c = *at++;
        result.push_back(c);
        if (c != '[')
            continue;
        const char* close = std::strchr(at, ']');
        if (close == nullptr)
        {
            result.append(at);
            break;
        }
        at = close;
    }
    return result;
}

} // namespace

CSkinModelExposure::CSkinModelExposure(bool expandPrefixes) : m_expandPrefixes(expandPrefixes) {}

void CSkinModelExposure::Store(const std::string& text)
{
    if (text.empty())
        return;
    if (Core::HasWildcards(text.c_str()))
        m_patterns.insert(text);
    else
        m_names.insert(text);
}

void CSkinModelExposure::AddName(const char* identifier)
{
    if (identifier == nullptr || *identifier == 0)
        return;
    const std::string text = ReplaceAllIndexWildcards(identifier);
    if (!m_expandPrefixes)
    {
        Store(text);
        return;
    }
    for (std::size_t dot = text.find('.'); dot != std::string::npos; dot = text.find('.', dot + 1))
        Store(text.substr(0, dot));
    Store(text);
    for (std::size_t bracket = text.find('['); bracket != std::string::npos;
         bracket = text.find('[', bracket + 1))
        Store(text.substr(0, bracket));
}

bool CSkinModelExposure::IsListed(const char* identifier) const
{
    if (m_names.count(identifier) != 0)
        return true;
    for (const std::string& pattern : m_patterns)
    {
        if (Core::StringMatchesPattern(identifier, pattern.c_str(), true, 0))
            return true;
    }
    return false;
}

bool CSkinModelExposure::IsExposed(const char* identifier) const
{
    if (identifier == nullptr)
        return false;
    if (std::strchr(identifier, '[') != nullptr)
    {
        const std::string normalised = WithoutIndices(identifier);
        if (normalised != identifier && IsListed(normalised.c_str()))
            return true;
    }
    return IsListed(identifier);
}

void CSkinModelExposure::CopyNamesTo(ISkinModelExposure& target, const char* prefix,
                                     const char* replacement) const
{
    std::string lead;
    if (prefix != nullptr && *prefix != 0)
        lead = std::string(prefix) + ".";
    auto copy = [&](const std::string& text)
    {
        if (lead.empty() || text.compare(0, lead.size(), lead) != 0)
        {
            target.AddName(text.c_str());
            return;
        }
        if (replacement != nullptr)
            target.AddName((std::string(replacement) + text.substr(lead.size() - 1)).c_str());
        else
            target.AddName(text.substr(lead.size()).c_str());
    };
    for (const std::string& name : m_names)
        copy(name);
    for (const std::string& pattern : m_patterns)
        copy(pattern);
}

void CSkinModelExposure::Clear()
{
    m_names.clear();
    m_patterns.clear();
}

} // namespace Orvel::AppEngine
