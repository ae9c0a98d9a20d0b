/*
 * Keeps action factories in a map by name, each entry holding its ownership flag and registrar.
 * Entries come in through Insert alone, which turns away null factories and empty names, so the
 * other methods use a stored factory without a null test.
 */
#include "skin/factory/ActionFactoryRegistry.h"

namespace Orvel::AppEngine
{

CActionFactoryRegistry::CActionFactoryRegistry() = default;

CActionFactoryRegistry::~CActionFactoryRegistry() = default;

bool CActionFactoryRegistry::Insert(const char* name, ICustomActionFactory* factory, bool owned,
                                    CSkinModelFactory* registrar)
{
    // Built before the checks so that the entry already holds the factory when one of them
    // refuses.
    auto entry = std::make_unique<SEntry>(name != nullptr ? name : "", factory, owned, registrar);
    if (name == nullptr || name[0] == '\0' || factory == nullptr || m_entries.contains(entry->name))
        return false; // the entry goes now, and an owned factory with it
    std::string key = entry->name;
    m_entries.emplace(std::move(key), std::move(entry));
    return true;
}

ICustomActionFactory* CActionFactoryRegistry::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_entries.find(name);
    return found != m_entries.end() ? found->second->factory.GetObject() : nullptr;
}

CSkinModelFactory* CActionFactoryRegistry::FindRegistrar(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto found = m_entries.find(name);
    return found != m_entries.end() ? found->second->registrar : nullptr;
}

bool CActionFactoryRegistry::Remove(const char* name)
{
    return name != nullptr && m_entries.erase(name) > 0;
}

void CActionFactoryRegistry::Clear()
{
    // The old entries die with the local map, when m_entries is already empty, so a factory's
    // destructor cannot meet a half-cleared registry.
    decltype(m_entries) empty(kInitialBuckets);
    m_entries.swap(empty);
}

void CActionFactoryRegistry::RegisterActionFactoriesWith(ICustomAppModel& target) const
{
    for (const auto& [name, entry] : m_entries)
        target.RegisterActionFactory(name.c_str(), entry->factory.GetObject(), false);
}

void CActionFactoryRegistry::CopyRegistryEntries(const CActionFactoryRegistry& other)
{
    // For a name already present Insert refuses the fresh clone and deletes it, so the result can
    // be ignored.
    for (const auto& [name, entry] : other.m_entries)
        Insert(name.c_str(), entry->factory.GetObject()->Clone(), true, nullptr);
}

} // namespace Orvel::AppEngine
