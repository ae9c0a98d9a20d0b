/*
 * Stores attributes in a list that keeps their order, with an index from name to list position.
 * The index keys are views of the names inside the list entries, so both containers change
 * together, and an index element is dropped before the entry it views. Copying goes through Append
 * or SetValue and so builds a fresh index.
 */
#include "core/objects/NamedAttributes.h"

#include <memory>

#include "core/base/StdIterators.h"

namespace Orvel::Core
{

struct CNamedAttributes::CNameConverter
{
    static const char* Convert(const CEntry& entry) { return entry.name.c_str(); }
};

struct CNamedAttributes::CValueConverter
{
    // A null value still yields an item, which keeps the values in step with the names.
    static const char* Convert(const CEntry& entry) { return entry.value ? entry.value->c_str() : nullptr; }
};

CNamedAttributes::CNamedAttributes(const CNamedAttributes& other)
{
    // Memberwise copying would leave this index pointing into the other set's list.
    CopyFrom(other);
}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& source)
{
    CopyAttributes(source);
}

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& other)
{
    CopyFrom(other);
    return *this;
}

CNamedAttributes& CNamedAttributes::operator=(const IConstNamedAttributes& source)
{
    // Without this test, self-assignment would clear the source before it is read.
    if (&source != static_cast<const IConstNamedAttributes*>(this))
    {
        Clear();
        CopyAttributes(source);
    }
    return *this;
}

void CNamedAttributes::CopyFrom(const CNamedAttributes& other)
{
    if (&other == this)
        return;
    // Append can skip the lookup: this set is now empty and the names in the other are already
    // unique.
    Clear();
    for (const CEntry& entry : other.m_entries)
        Append(entry.name.c_str(), entry.value ? entry.value->c_str() : nullptr);
}

void CNamedAttributes::CopyAttributes(const IConstNamedAttributes& source)
{
    const std::unique_ptr<IConstValueIterator<const char*>> names(source.CreateNamesIterator());
    const std::unique_ptr<IConstValueIterator<const char*>> values(source.CreateValuesIterator());
    if (!names || !values)
        return;
    // Merges through SetValue: {a=1, b=2} given {b=3, c=4} becomes {a=1, b=3, c=4}, with b keeping
    // its place.
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        SetValue(names->GetCurrent(), values->GetCurrent());
}

int CNamedAttributes::GetCount() const
{
    return static_cast<int>(m_entries.size());
}

const char* CNamedAttributes::GetValue(const char* name) const
{
    // Tested before the lookup because a string_view cannot be built from a null pointer.
    if (!name)
        return nullptr;
    const auto found = m_index.find(name);
    if (found == m_index.end() || !found->second->value)
        return nullptr;
    return found->second->value->c_str();
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const
{
    return new TStdConstValueIterator<const char*, CEntries, CNameConverter>(m_entries);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const
{
    return new TStdConstValueIterator<const char*, CEntries, CValueConverter>(m_entries);
}

void CNamedAttributes::SetValue(const char* name, const char* value)
{
    if (!name)
        return;
    const auto found = m_index.find(name);
    if (found == m_index.end())
    {
        Append(name, value);
        return;
    }
    // The new text is built before the old one is freed: `value` may point into it.
    std::optional<std::string>& stored = found->second->value;
    if (value)
        stored = std::string(value);
    else
        stored.reset();
}

void CNamedAttributes::RemoveValue(const char* name)
{
    if (!name)
        return;
    const auto found = m_index.find(name);
    if (found == m_index.end())
        return;
    // The list position is copied out first, since erasing the index element invalidates `found`.
    const CEntries::iterator entry = found->second;
    m_index.erase(found);
    m_entries.erase(entry);
}

void CNamedAttributes::Clear()
{
    m_index.clear();
    m_entries.clear();
}

// Requires a non-null name that is not yet in the set; a duplicate would enter the list but not
// the index.
void CNamedAttributes::Append(const char* name, const char* value)
{
    CEntry& entry = m_entries.emplace_back();
    entry.name = name;
    if (value)
        entry.value.emplace(value);
    // The view is taken from the name in its final place. A short string may keep its characters
    // inside the string object, so moving it later would leave the key dangling.
    m_index.emplace(entry.name, std::prev(m_entries.end()));
}

} // namespace Orvel::Core
