#pragma once

// Lists of object identifiers and identifier patterns answering one question:
// is this identifier listed? A skin model keeps the identifiers its skin
// requires and those it exposes; a list also filters which objects (and which
// derived sub-objects) a model registers, and which objects one model imports
// from another.
//
// Item indices are not part of a listed name: "a[*].b" is stored as "a[].b"
// and "a[3].b" is tested as "a[].b", so one entry covers every item of a
// collection. Patterns use '*' and '?' (case-sensitive; '.' does not stop a
// match). No lock: a list belongs to the thread of its model.

#include <set>
#include <string>
#include <unordered_set>

namespace Orvel::AppEngine
{

class ISkinModelExposure
{
public:
    // Adds the identifier (see CSkinModelExposure for expansion); null or ""
    // changes nothing.
    virtual void AddName(const char* identifier) = 0;
    // False for null.
    virtual bool IsExposed(const char* identifier) const = 0;
    // Adds every name, then every pattern, to the target; a text starting with
    // prefix + "." gets that part replaced by `replacement` (the dot kept), or,
    // without replacement, dropped with its dot. Other texts are added unchanged.
    virtual void CopyNamesTo(ISkinModelExposure& target, const char* prefix,
                             const char* replacement) const = 0;

    virtual ~ISkinModelExposure() = default;
};

class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
    // With `expandPrefixes`, adding a.b[].c also lists a, a.b[] and a.b (what
    // lies before each '.' and each '['), so that the objects an identifier
    // lives under are reachable too.
    explicit CSkinModelExposure(bool expandPrefixes);

    void AddName(const char* identifier) override;
    bool IsExposed(const char* identifier) const override;
    void CopyNamesTo(ISkinModelExposure& target, const char* prefix, const char* replacement) const override;

    void Clear();
    bool IsEmpty() const { return m_names.empty() && m_patterns.empty(); }

private:
    void Store(const std::string& text);
    bool IsListed(const char* identifier) const;

    std::unordered_set<std::string> m_names;
    std::set<std::string> m_patterns;
    const bool m_expandPrefixes;
};

} // namespace Orvel::AppEngine
