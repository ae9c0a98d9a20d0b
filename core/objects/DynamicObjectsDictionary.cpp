/*
 * Keeps run-time objects in a list of entries that fixes the order of iteration, with a hash index
 * of list iterators beside it for lookup by name. Adding puts the entry in both containers and
 * then notifies. Removal, detaching and clearing go through Extract, which notifies first and then
 * takes the entry out of both. A holder in the entry decides whether the object dies with it.
 */
#include "core/objects/DynamicObjectsDictionary.h"

#include <cstring>

#include "core/base/StdIterators.h"

namespace Orvel::Runtime
{

namespace
{
// A template because the entry type is private to the dictionary and cannot be named here; E is
// deduced instead. Dereferencing is sound because AddObject refuses null objects.
struct CObjectConverter
{
    template <class E>
    static IDynamicObject& Convert(E& entry)
    {
        return *entry.holder->GetObject();
    }
};

struct CNameConverter
{
    template <class E>
    static const Core::CCharString& Convert(E& entry)
    {
        return entry.name;
    }
};
} // namespace

std::size_t CDynamicObjectsDictionary::CNameHash::operator()(const char* name) const
{
    // Hashes the characters, not the pointer, so that equal names at different addresses land in
    // the same bucket. It must stay consistent with CNameEqual.
    return static_cast<std::size_t>(Core::HashStringFnv1a(name));
}

bool CDynamicObjectsDictionary::CNameEqual::operator()(const char* a, const char* b) const
{
    return std::strcmp(a, b) == 0;
}

CDynamicObjectsDictionary::CDynamicObjectsDictionary() = default;

CDynamicObjectsDictionary::~CDynamicObjectsDictionary()
{
    // Must run while the index and the event providers still exist; plain member destruction would
    // drop the entries without notifying listeners.
    Clear();
}

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto found = m_index.find(name);
    return found != m_index.end() ? found->second->holder->GetObject() : nullptr;
}

Core::IIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateIterator() const
{
    // The entries stay fixed; the objects they point to are writable.
    return new Core::TStdIterator<IDynamicObject, const Entries, CObjectConverter>(m_entries);
}

Core::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateConstIterator() const
{
    return new Core::TStdConstIterator<IDynamicObject, Entries, CObjectConverter>(m_entries);
}

Core::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateNamesIterator() const
{
    return new Core::TStdConstValueIterator<const char*, Entries, CNameConverter>(m_entries);
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>&
CDynamicObjectsDictionary::GetObjectAddedEvent() const
{
    return m_addedEvent;
}

Core::TIArgEventProvider<IConstDynamicObjectsDictionary::Entry&>&
CDynamicObjectsDictionary::GetObjectRemovedEvent() const
{
    return m_removedEvent;
}

bool CDynamicObjectsDictionary::AddObject(const char* name, IDynamicObject* object, int ownership)
{
    // The holder is built before the checks so that the early return also disposes of an owned
    // object. Only 1 means owned: 2 or -1 leaves the object to the caller.
    auto holder = std::make_unique<Core::TOwnership<IDynamicObject>>(object, ownership == 1);
    if (name == nullptr || object == nullptr || m_index.find(name) != m_index.end())
        return false; // the holder deletes an owned object on its way out

    m_entries.push_back(SEntry{Core::CCharString(name), std::move(holder)});
    auto entry = std::prev(m_entries.end());
    // The key is taken from the stored copy, once it is in its list node, because the caller's
    // text may vanish after the call.
    m_index.emplace(entry->name.GetString(), entry);

    Entry added{entry->name.GetString(), object};
    m_addedEvent.Notify(added);
    return true;
}

// The iterator is taken by value: callers pass the one stored in the index, which is destroyed by
// the index erase below.
std::unique_ptr<Core::TOwnership<IDynamicObject>> CDynamicObjectsDictionary::Extract(Entries::iterator entry)
{
    Entry removed{entry->name.GetString(), entry->holder->GetObject()};
    m_removedEvent.Notify(removed);

    std::unique_ptr<Core::TOwnership<IDynamicObject>> holder = std::move(entry->holder);
    // The index goes first, while the name its key points to still exists; erasing the list entry
    // frees that name.
    m_index.erase(entry->name.GetString());
    m_entries.erase(entry);
    return holder;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name)
{
    if (name == nullptr)
        return;
    auto found = m_index.find(name);
    if (found != m_index.end())
        Extract(found->second); // the holder goes, with the object when owned
}

IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, int* ownership)
{
    if (name == nullptr)
        return nullptr;
    auto found = m_index.find(name);
    if (found == m_index.end())
        return nullptr;

    if (ownership != nullptr)
        *ownership = found->second->holder->IsOwned() ? 1 : 0;
    std::unique_ptr<Core::TOwnership<IDynamicObject>> holder = Extract(found->second);
    IDynamicObject* object = holder->GetObject();
    // Ownership is switched off before the holder is destroyed at the end of the function, so the
    // returned object survives.
    holder->Set(object, false);
    return object;
}

void CDynamicObjectsDictionary::Clear()
{
    // One entry at a time, so that every listener sees the dictionary as it stands.
    while (!m_entries.empty())
        Extract(m_entries.begin());
}

} // namespace Orvel::Runtime
