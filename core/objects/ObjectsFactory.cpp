/*
 * Implements the registry as a hash map from a joined text key to a borrowed factory pointer.
 * Registration, lookup and removal build the key with MakeKey, so they agree on its form. Lookups
 * share CEntries::Find, which also handles null identifiers, and creation is then forwarded to the
 * factory found. The free functions at the end apply the same operations to the process-wide
 * instance.
 */
#include "core/objects/ObjectsFactory.h"

#include <unordered_map>

#include "core/strings/CharString.h"

namespace Orvel::Runtime
{

namespace
{
// classId '-' categoryId; identifiers are checked for null by the callers.
Core::CCharString MakeKey(const char* classId, const char* categoryId)
{
    // One extra character is reserved for the dash: "ab" and "c" need 2 + 1 + 1 = 4 for "ab-c".
    Core::CCharString key;
    key.Reserve(static_cast<int>(std::strlen(classId) + std::strlen(categoryId)) + 1);
    key.AppendString(classId);
    key.AppendString("-");
    key.AppendString(categoryId);
    return key;
}
} // namespace

struct CObjectsFactory::CEntries
{
    struct SEntry
    {
        IObjectFactory* factory;
        // Kept because an identifier may itself contain dashes, so the key alone does not show
        // where the class identifier ends.
        int classIdLength; // the key is classId, '-', categoryId
    };

    std::unordered_map<Core::CCharString, SEntry, Core::CCharStringHash> map;

    const SEntry* Find(const char* classId, const char* categoryId) const
    {
        if (classId == nullptr || categoryId == nullptr)
            return nullptr;
        auto found = map.find(MakeKey(classId, categoryId));
        // The pointer refers to the map's own element: it survives other insertions but not the
        // removal of this pair.
        return found != map.end() ? &found->second : nullptr;
    }
};

CObjectsFactory& CObjectsFactory::GetInstance()
{
    // A function-local static is constructed on the first call, so static initialisers in other
    // source files can register whatever order they run in.
    static CObjectsFactory instance;
    return instance;
}

CObjectsFactory::CObjectsFactory() : m_entries(std::make_unique<CEntries>()) {}

// Defined here, where CEntries is complete, because unique_ptr needs the full type to delete it.
CObjectsFactory::~CObjectsFactory() = default;

void* CObjectsFactory::CreateObject(const char* classId, const char* categoryId)
{
    const CEntries::SEntry* entry = m_entries->Find(classId, categoryId);
    // The factory receives both identifiers again and may itself answer null, so a registered pair
    // does not guarantee an object.
    return entry != nullptr ? entry->factory->CreateObject(classId, categoryId) : nullptr;
}

bool CObjectsFactory::IsRegistered(const char* classId, const char* categoryId) const
{
    return m_entries->Find(classId, categoryId) != nullptr;
}

IObjectFactory* CObjectsFactory::GetFactory(const char* classId, const char* categoryId) const
{
    const CEntries::SEntry* entry = m_entries->Find(classId, categoryId);
    return entry != nullptr ? entry->factory : nullptr;
}

bool CObjectsFactory::Register(const char* classId, const char* categoryId, IObjectFactory* factory)
{
    if (classId == nullptr || categoryId == nullptr || factory == nullptr)
        return false;
    CEntries::SEntry entry{factory, static_cast<int>(std::strlen(classId))};
    // try_emplace leaves an existing element untouched, and `second` is true only when the pair
    // was inserted.
    return m_entries->map.try_emplace(MakeKey(classId, categoryId), entry).second;
}

void CObjectsFactory::Unregister(const char* classId, const char* categoryId)
{
    if (classId != nullptr && categoryId != nullptr)
        m_entries->map.erase(MakeKey(classId, categoryId));
}

std::vector<SObjectFactoryRegistration> CObjectsFactory::ListRegistrations() const
{
    // The identifiers are copied, so the list stays readable after later changes to the registry;
    // the factory pointers remain borrowed.
    std::vector<SObjectFactoryRegistration> list;
    list.reserve(m_entries->map.size());
    for (const auto& [key, entry] : m_entries->map)
    {
        const char* text = key.GetString();
        const auto classIdLength = static_cast<std::size_t>(entry.classIdLength);
        // For the key "ab-c" with length 2, the first two characters give "ab", and the text from
        // offset 3, past the dash, gives "c".
        list.push_back({std::string(text, classIdLength), std::string(text + classIdLength + 1), entry.factory});
    }
    return list;
}

void* CreateRuntimeObject(const char* classId, const char* categoryId)
{
    return CObjectsFactory::GetInstance().CreateObject(classId, categoryId);
}

bool IsObjectFactoryRegistered(const char* classId, const char* categoryId)
{
    return CObjectsFactory::GetInstance().IsRegistered(classId, categoryId);
}

IObjectFactory* GetObjectFactory(const char* classId, const char* categoryId)
{
    return CObjectsFactory::GetInstance().GetFactory(classId, categoryId);
}

bool RegisterObjectFactory(const char* classId, const char* categoryId, IObjectFactory* factory)
{
    return CObjectsFactory::GetInstance().Register(classId, categoryId, factory);
}

void UnregisterObjectFactory(const char* classId, const char* categoryId)
{
    CObjectsFactory::GetInstance().Unregister(classId, categoryId);
}

} // namespace Orvel::Runtime
