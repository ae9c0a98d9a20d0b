#pragma once

// Sources of named objects, asked by name and by the identifier of the interface
// wanted (the GUID text of TTypeInfo<T>, core/objects/TypeInfo.h, compared byte for byte):
// the metadata of model objects, factories of property-value loaders and savers.

#include "core/base/Collections.h"
#include "core/objects/TypeInfo.h"

namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::Runtime
{

class INamedObjectsFactory
{
public:
    // A new object of the wanted interface for the name (for metadata items a
    // thread-safe proxy of the item), as a pointer to that interface; null when the
    // factory has no such name or cannot serve the interface. The caller owns it:
    // it hands it back through ServesInterface or deletes it through the
    // interface, which leaves the named object itself in place. `context` is the
    // invoker on whose thread the caller listens to the object's events, or null.
    virtual void* GetObject(const char* name, const char* interfaceId,
                            System::IThreadInvoker* context) const = 0;

    // Whether the factory gives objects of the interface. When it does and `object`
    // is not null, `object` must be one that GetObject handed out for that
    // interface, and the factory releases (deletes) it; otherwise the object is
    // left alone.
    virtual bool ServesInterface(void* object, const char* interfaceId) const = 0;

    // A new iterator (the caller deletes it) over the names the factory serves, or null.
    virtual Core::IConstValueIterator<const char*>* CreateNamesIterator() const = 0;

    virtual ~INamedObjectsFactory() = default;
};

class IClonableNamedObjectsFactory : public virtual INamedObjectsFactory
{
public:
    // A new independent copy, owned by the caller.
    virtual IClonableNamedObjectsFactory* Clone() const = 0;
};

// The named object as the interface T, or null; the caller owns the answer.
template <class T>
T* GetNamedObject(const INamedObjectsFactory& factory, const char* name,
                  System::IThreadInvoker* context = nullptr)
{
    return static_cast<T*>(factory.GetObject(name, TypeIdOf<T>(), context));
}

} // namespace Orvel::Runtime

ORVEL_DECLARE_TYPE_INFO(Orvel::Runtime::INamedObjectsFactory, "INamedObjectsFactory",
                        "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}");
