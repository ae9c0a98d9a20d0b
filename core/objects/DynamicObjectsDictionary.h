#pragma once

// Named run-time objects kept by name: the items of a metadata, the members of an
// objects group, the objects a skin declares. Names are compared byte for byte
// (case-sensitive). Iteration follows the order in which the entries were added.
//
// No lock: a dictionary belongs to one thread, or to its owner's lock. Listeners
// run inside the operation that changes the dictionary and must not change it.

#include <list>
#include <memory>
#include <unordered_map>

#include "core/strings/CharString.h"
#include "core/base/Collections.h"
#include "core/objects/DynamicObject.h"
#include "core/threads/EventProvider.h"
#include "core/objects/MessageLog.h"
#include "core/base/Ownership.h"

namespace Orvel::Runtime
{

class IConstDynamicObjectsDictionary
{
public:
    // The argument of the added and removed events.
    struct Entry
    {
        const char* name;       // valid during the notification only
        IDynamicObject* object; // alive during the notification
    };

    // The object stored under the name (it stays the dictionary's); null for a null
    // or absent name.
    virtual IDynamicObject* GetObject(const char* name) const = 0;

    // New iterators over the current entries, owned by the caller; they stand at
    // their end until First. The dictionary must not change while one is used.
    virtual Core::IIterator<IDynamicObject>* CreateIterator() const = 0;
    virtual Core::IConstIterator<IDynamicObject>* CreateConstIterator() const = 0;
    virtual Core::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;

    // Raised after an entry is added.
    virtual Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() const = 0;
    // Raised before an entry leaves the dictionary (removal, detach, clear,
    // destruction), while its object is still alive.
    virtual Core::TIArgEventProvider<Entry&>& GetObjectRemovedEvent() const = 0;

    virtual ~IConstDynamicObjectsDictionary() = default;
};

class IDynamicObjectsDictionary : public virtual IConstDynamicObjectsDictionary
{
public:
    // Removes every entry in iteration order, each with its removed event.
    virtual void Clear() = 0;
    // ownership 1: the dictionary deletes the object when its entry goes; any other
    // value: never. False when the name is taken (the first entry stays, no event)
    // or null, or when the object is null; the object is then deleted at once when
    // ownership is 1.
    virtual bool AddObject(const char* name, IDynamicObject* object, int ownership) = 0;
    // Nothing for a null or absent name.
    virtual void RemoveObject(const char* name) = 0;
};

class CDynamicObjectsDictionary : public virtual IDynamicObjectsDictionary
{
public:
    CDynamicObjectsDictionary();
    // Clears, with the removed events.
    ~CDynamicObjectsDictionary() override;
    CDynamicObjectsDictionary(const CDynamicObjectsDictionary&) = delete;
    CDynamicObjectsDictionary& operator=(const CDynamicObjectsDictionary&) = delete;

    // Takes the entry out without deleting its object, raising the removed event;
    // null for a null or absent name. `ownership` (may be null) receives 1 when the
    // entry owned the object (the caller now deletes it), otherwise 0.
    virtual IDynamicObject* DetachObject(const char* name, int* ownership);

    IDynamicObject* GetObject(const char* name) const override;
    Core::IIterator<IDynamicObject>* CreateIterator() const override;
    Core::IConstIterator<IDynamicObject>* CreateConstIterator() const override;
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override;
    Core::TIArgEventProvider<Entry&>& GetObjectAddedEvent() const override;
    Core::TIArgEventProvider<Entry&>& GetObjectRemovedEvent() const override;

    void Clear() override;
    bool AddObject(const char* name, IDynamicObject* object, int ownership) override;
    void RemoveObject(const char* name) override;

private:
    struct SEntry
    {
        Core::CCharString name;
        std::unique_ptr<Core::TOwnership<IDynamicObject>> holder;
    };
    using Entries = std::list<SEntry>;

    struct CNameHash
    {
        std::size_t operator()(const char* name) const;
    };
    struct CNameEqual
    {
        bool operator()(const char* a, const char* b) const;
    };

    // Raises the removed event and takes the entry out of the index and the list.
    std::unique_ptr<Core::TOwnership<IDynamicObject>> Extract(Entries::iterator entry);

    Entries m_entries; // in insertion order
    // Keys point into the names of m_entries.
    std::unordered_map<const char*, Entries::iterator, CNameHash, CNameEqual> m_index;
    mutable Core::TArgEventProvider<Entry&> m_addedEvent;
    mutable Core::TArgEventProvider<Entry&> m_removedEvent;
};

// Looks up an object and asks it for the interface T, reporting failures to the
// log (when not null) as errors, detail 0:
//   "<identifier>: Unknown identifier (object does not exist)."
//   "<identifier>: Unknown <typeName> identifier (wrong object type)."
// Null on failure.
template <class T>
T* GetTypedDictionaryObject(const IConstDynamicObjectsDictionary& dictionary, const char* identifier,
                            Core::IMessageLog* log, const char* typeName)
{
    IDynamicObject* object = dictionary.GetObject(identifier);
    T* facet = GetInterfaceAs<T>(object);
    if (facet == nullptr && log != nullptr)
    {
        Core::CCharString text(identifier != nullptr ? identifier : "");
        if (object == nullptr)
        {
            text.AppendString(": Unknown identifier (object does not exist).");
        }
        else
        {
            text.AppendString(": Unknown ");
            text.AppendString(typeName);
            text.AppendString(" identifier (wrong object type).");
        }
        log->LogMessage(0, text.GetString(), 0);
    }
    return facet;
}

} // namespace Orvel::Runtime
