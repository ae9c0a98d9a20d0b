#pragma once

// Objects asked at run time for one of their facets by interface identifier (the
// GUID text of TTypeInfo<T>, core/objects/TypeInfo.h), compared byte for byte.

#include <memory>

#include "core/base/Ownership.h"
#include "core/objects/TypeInfo.h"

namespace Orvel::Runtime
{

class INamedObjectsFactory;

class IDynamicObject
{
public:
    // The facet for the identifier as a pointer to that interface (cast it back to
    // exactly that type), or null for a null or unknown identifier. The facet
    // belongs to the object.
    virtual const void* GetConstInterface(const char* interfaceId) const = 0;
    virtual void* GetInterface(const char* interfaceId) = 0;
    virtual ~IDynamicObject() = default;
};

// The facet T of an object, or null (also for a null object).
template <class T>
T* GetInterfaceAs(IDynamicObject* object)
{
    return object != nullptr ? static_cast<T*>(object->GetInterface(TypeIdOf<T>())) : nullptr;
}

template <class T>
const T* GetConstInterfaceAs(const IDynamicObject* object)
{
    return object != nullptr ? static_cast<const T*>(object->GetConstInterface(TypeIdOf<T>())) : nullptr;
}

// A table of facets registered at run time, each held by an owning holder
// (Core::TOwnership<T>) that answers the pointer it holds. A copy starts with an
// empty table (its facets are its own members, registered by its own
// construction); assignment leaves the table alone.
class CDynamicObject : public virtual IDynamicObject
{
public:
    CDynamicObject();
    CDynamicObject(const CDynamicObject& other);
    CDynamicObject& operator=(const CDynamicObject& other);
    // Deletes every holder, and with them the facets they own.
    ~CDynamicObject() override;

    // Takes the holder. False, deleting the holder at once (and what it owns), when
    // the identifier is null, empty or already registered (the first registration
    // stays), or when the holder is null.
    bool AddInterface(Core::IVoid* holder, const char* interfaceId);

    // Registers `facet` under T's identifier; with `owned` the table deletes it.
    template <class T>
    bool AddTypedInterface(T* facet, bool owned)
    {
        return AddInterface(new Core::TOwnership<T>(facet, owned), TypeIdOf<T>());
    }

    // A source of named objects as the object's INamedObjectsFactory facet (how a
    // model that lives elsewhere answers its objects); with `owned` the table
    // deletes it. False as AddInterface.
    bool AddNamedObjectsFactory(INamedObjectsFactory* factory, bool owned);

    const void* GetConstInterface(const char* interfaceId) const override;
    void* GetInterface(const char* interfaceId) override;

private:
    struct CTable;
    Core::IVoid* Find(const char* interfaceId) const;

    std::unique_ptr<CTable> m_table; // null until the first facet is registered
};

} // namespace Orvel::Runtime

ORVEL_DECLARE_TYPE_INFO(Orvel::Runtime::IDynamicObject, "Runtime::IDynamicObject",
                        "{D8677D56-C42F-4831-BB39-F0F1036244A9}");
