#pragma once

// Sets of attributes: names mapped to texts (the attributes of a skin element, the
// parameters of a serialisation context). Names are exact byte strings
// (case-sensitive, no trimming); a value may be null.

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/base/Collections.h"

namespace Orvel::Core
{

class IConstNamedAttributes
{
public:
    virtual ~IConstNamedAttributes() = default;

    // The attribute's value; null when there is none, when its value is null or
    // when `name` is null. Valid until the attribute is changed or removed.
    virtual const char* GetValue(const char* name) const = 0;

    // New iterators over the names and over the values, visiting the attributes in
    // the same order, so that the k-th value belongs to the k-th name. The caller
    // deletes them; null when one cannot be made. An iterator is valid while the
    // set is not changed.
    virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
    virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
};

class INamedAttributes : public virtual IConstNamedAttributes
{
public:
    // Copies both texts. A null name is ignored; a null value is kept as null.
    // Changing the value of an existing attribute keeps its place in the order.
    virtual void SetValue(const char* name, const char* value) = 0;
    // An absent or null name is ignored.
    virtual void RemoveValue(const char* name) = 0;
    virtual void Clear() = 0;
};

// The in-memory set: owns copies of every name and value and keeps the attributes
// in the order in which they were first set (the order in which they reach files).
// Lookups hash the name's bytes.
class CNamedAttributes : public virtual INamedAttributes, public virtual IConstNamedAttributes
{
public:
    CNamedAttributes() = default;
    CNamedAttributes(const CNamedAttributes& other);
    // Copies every attribute of `source` (see CopyAttributes).
    explicit CNamedAttributes(const IConstNamedAttributes& source);
    ~CNamedAttributes() override = default;

    CNamedAttributes& operator=(const CNamedAttributes& other);
    CNamedAttributes& operator=(const IConstNamedAttributes& source);

    // Replaces this set's attributes by copies of other's, in other's order.
    void CopyFrom(const CNamedAttributes& other);
    // Sets every (name, value) pair of `source`, walking its names and values
    // iterators in step; existing attributes of this set that `source` does not
    // name are kept. Copies nothing when either iterator cannot be made.
    void CopyAttributes(const IConstNamedAttributes& source);

    virtual int GetCount() const;

    const char* GetValue(const char* name) const override;
    IConstValueIterator<const char*>* CreateNamesIterator() const override;
    IConstValueIterator<const char*>* CreateValuesIterator() const override;

    void SetValue(const char* name, const char* value) override;
    void RemoveValue(const char* name) override;
    void Clear() override;

private:
    struct CEntry
    {
        std::string name;
        std::optional<std::string> value;
    };
    // The list keeps the order and never moves an entry, so the index may key
    // on views of the entries' own names.
    using CEntries = std::list<CEntry>;
    // Turn an entry into the text that the names and values iterators hand out.
    struct CNameConverter;
    struct CValueConverter;

    void Append(const char* name, const char* value);

    CEntries m_entries;
    std::unordered_map<std::string_view, CEntries::iterator> m_index;
};

} // namespace Orvel::Core
