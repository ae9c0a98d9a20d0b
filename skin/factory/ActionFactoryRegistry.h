#pragma once

// Action factories by type name. A skin model factory keeps two registries:
// the factories that a product or plug-in GUI registers from outside through
// ICustomAppModel, and the built-in ones (model actions, the actions of the
// skin's UI). The ACTION element asks the first registry before the second,
// so a factory registered from outside replaces a built-in one of the same
// name. Names are unique within one registry.
//
// No lock: a registry belongs to the thread that loads its skin.

#include <memory>
#include <string>
#include <unordered_map>

#include "core/base/Ownership.h"
#include "skin/factory/CustomActions.h"

namespace Orvel::AppEngine
{

class CSkinModelFactory;

// What a product or plug-in GUI sees of a skin model factory while a model loads.
class ICustomAppModel
{
public:
    // Gives the factory the model factory's message log, then registers it
    // under the type name among the custom factories; with `owned` the
    // registry deletes it, also at once when the registration is refused (a
    // null or empty name, a name already registered, a null factory).
    virtual bool RegisterActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned) = 0;
    // Sets or replaces a define handed to the parser before each pass.
    virtual void SetDefine(const char* name, const char* value) = 0;

    virtual ~ICustomAppModel() = default;
};

class CActionFactoryRegistry
{
public:
    CActionFactoryRegistry();
    CActionFactoryRegistry(const CActionFactoryRegistry&) = delete;
    CActionFactoryRegistry& operator=(const CActionFactoryRegistry&) = delete;
    // Deletes the owned factories.
    ~CActionFactoryRegistry();

    // Keeps the factory under a copy of the name; `registrar` (may be null) is
    // the model factory that registered it. A null or empty name, a name
    // already present or a null factory is refused, and an owned factory is
    // then deleted.
    bool Insert(const char* name, ICustomActionFactory* factory, bool owned, CSkinModelFactory* registrar);
    // The factory of that name (still the registry's), or null.
    ICustomActionFactory* Find(const char* name) const;
    // The model factory that registered the name, or null.
    CSkinModelFactory* FindRegistrar(const char* name) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Deletes the entry of that name with its owned factory; false when none.
    bool Remove(const char* name);
    // Deletes every entry with its owned factory.
    void Clear();

    // Registers every factory with the target, not owned, so that the target
    // refers to factories that this registry keeps: this registry must
    // outlive the target's use of them.
    void RegisterActionFactoriesWith(ICustomAppModel& target) const;
    // Adds an owned clone of every factory of the other registry under the
    // same name, without registrar; names already present are kept.
    void CopyRegistryEntries(const CActionFactoryRegistry& other);

private:
    struct SEntry
    {
        SEntry(const char* entryName, ICustomActionFactory* entryFactory, bool owned,
               CSkinModelFactory* entryRegistrar)
            : name(entryName), factory(entryFactory, owned), registrar(entryRegistrar)
        {
        }
        std::string name;
        Core::TOwnership<ICustomActionFactory> factory;
        CSkinModelFactory* registrar;
    };

    static constexpr std::size_t kInitialBuckets = 8;

    std::unordered_map<std::string, std::unique_ptr<SEntry>> m_entries{kInitialBuckets};
};

} // namespace Orvel::AppEngine
