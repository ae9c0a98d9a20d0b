#pragma once

// The run-time class registry: objects stored in files or passed between modules
// are re-created from a pair of identifiers, the class identifier naming the
// concrete class and the category identifier naming the interface the caller wants
// (core/objects/TypeInfo.h). Identifiers are compared byte for byte; a null identifier
// matches nothing.
//
// Creation hands out the new object already converted to the category's interface
// pointer, as void*: cast it back to exactly that interface type (or use
// CreateRuntimeObjectAs). The caller owns the object.
//
// Classes enter the registry before main through TStaticFactory
// (core/objects/StaticFactory.h); a few factories are registered at run time. The
// registry carries no lock: registrations happen during static initialisation or
// on the GUI thread at start and shutdown, lookups afterwards.

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/objects/TypeInfo.h"

namespace Orvel::Runtime
{

class IObjectFactory
{
public:
    // A new object of the class, as a pointer to the category's interface; null
    // when this factory does not make that pair.
    virtual void* CreateObject(const char* classId, const char* categoryId) = 0;
    virtual ~IObjectFactory() = default;
};

// A factory that can also release what it made, for callers that know an object
// only by its identifiers (such as a walk over the registry).
class IReleasingObjectFactory : public virtual IObjectFactory
{
public:
    // Deletes `object` (as handed out by CreateObject, null accepted) and returns
    // true when categoryId is this factory's category; otherwise does nothing and
    // returns false.
    virtual bool DestroyObject(const char* categoryId, void* object) = 0;
};

namespace Detail
{
// Byte comparison of two identifiers; null never matches.
inline bool SameId(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}
} // namespace Detail

// Makes a Class with its default constructor (value-initialised: a plain value
// holds 0) and hands it out as a Category. When Class and Category are the same
// type, both identifiers are Class's. One instance per pair, created on first use
// and destroyed at process exit.
template <class Class, class Category>
class TObjectFactory final : public virtual IReleasingObjectFactory
{
    static_assert(std::is_convertible_v<Class*, Category*>, "a class is created as one of its own interfaces");
    static_assert(std::is_same_v<Class, Category> || std::has_virtual_destructor_v<Category>,
                  "objects are released through the category's virtual destructor");

public:
    static TObjectFactory& GetInstance()
    {
        static TObjectFactory instance;
        return instance;
    }

    TObjectFactory(const TObjectFactory&) = delete;
    TObjectFactory& operator=(const TObjectFactory&) = delete;

    bool DestroyObject(const char* categoryId, void* object) override
    {
        if (!Detail::SameId(categoryId, TypeIdOf<Category>()))
            return false;
        delete static_cast<Category*>(object);
        return true;
    }

    void* CreateObject(const char* classId, const char* categoryId) override
    {
        if (!Detail::SameId(classId, TypeIdOf<Class>()) || !Detail::SameId(categoryId, TypeIdOf<Category>()))
            return nullptr;
        Category* object = new Class();
        return object;
    }

private:
    TObjectFactory() = default;
};

// One registered pair, as listed by CObjectsFactory::ListRegistrations.
struct SObjectFactoryRegistration
{
    std::string classId;
    std::string categoryId;
    IObjectFactory* factory = nullptr;
};

// The registry: maps the pair to the factory that builds it. Factories are never
// owned; whoever registers one at run time keeps it alive while registered and
// deletes it after unregistering. The process uses the one instance of
// GetInstance; tests may build registries of their own.
class CObjectsFactory final : public virtual IObjectFactory
{
public:
    // Created on first use (by the first static registration) and destroyed at exit.
    static CObjectsFactory& GetInstance();

    CObjectsFactory();
    ~CObjectsFactory() override;
    CObjectsFactory(const CObjectsFactory&) = delete;
    CObjectsFactory& operator=(const CObjectsFactory&) = delete;

    // What the registered factory makes for the pair; null when none is registered.
    void* CreateObject(const char* classId, const char* categoryId) override;
    bool IsRegistered(const char* classId, const char* categoryId) const;
    IObjectFactory* GetFactory(const char* classId, const char* categoryId) const;
    // False, leaving the registry unchanged, when the pair is already registered
    // (the first factory keeps answering) or when an identifier or the factory is null.
    bool Register(const char* classId, const char* categoryId, IObjectFactory* factory);
    // Removes the pair; the factory is not deleted. Nothing for an absent pair.
    void Unregister(const char* classId, const char* categoryId);

    // Every registered pair, in no particular order.
    std::vector<SObjectFactoryRegistration> ListRegistrations() const;

private:
    struct CEntries;
    std::unique_ptr<CEntries> m_entries;
};

// The operations above on the process-wide registry.
void* CreateRuntimeObject(const char* classId, const char* categoryId);
bool IsObjectFactoryRegistered(const char* classId, const char* categoryId);
IObjectFactory* GetObjectFactory(const char* classId, const char* categoryId);
bool RegisterObjectFactory(const char* classId, const char* categoryId, IObjectFactory* factory);
void UnregisterObjectFactory(const char* classId, const char* categoryId);

// A new object of the class as the interface Category (whose identifier is
// declared with ORVEL_DECLARE_TYPE_INFO); null when the pair is not registered.
template <class Category>
Category* CreateRuntimeObjectAs(const char* classId)
{
    return static_cast<Category*>(CreateRuntimeObject(classId, TypeIdOf<Category>()));
}

} // namespace Orvel::Runtime
