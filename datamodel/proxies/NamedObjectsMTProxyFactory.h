#pragma once

// A named-objects factory over a dictionary of dynamic objects that another
// thread owns: asked for an object by name and interface identifier, it hands
// out a new cross-thread proxy of that facet of the object, built with the
// caller's (client) invoker and the factory's owner invoker. The caller owns
// the proxy and gives it back through ServesInterface with the same identifier
// (or deletes it through that interface); the object itself stays.
//
// Which proxy is built is decided by one process-wide table from interface
// identifier to a creator and a destroyer, filled once (thread-safely) on first
// use and only read afterwards. It serves the ten capture interfaces and their
// proxy interfaces, the gesture, description, value-changed event, value
// serialisation, event and action facets. Proxies of further kinds of model
// objects are added to the table where it is filled, in the source file.
//
// Any thread may call; the dictionary lookup runs on the calling thread, so
// the dictionary must not change meanwhile. The dictionary and the invoker are
// not owned and must outlive the factory and every proxy it handed out.

#include "core/objects/NamedObjectsFactory.h"

namespace Orvel::Runtime
{
class IDynamicObject;
class IConstDynamicObjectsDictionary;
} // namespace Orvel::Runtime
namespace Orvel::System
{
class IThreadInvoker;
}

namespace Orvel::DataModel
{

struct SMTProxyCreator
{
    // A new proxy of the object's facet for the identifier, as a pointer to the
    // interface of that identifier; null when the object lacks the facet or the
    // identifier is not the creator's.
    using Create = void* (*)(Runtime::IDynamicObject& object, const char* interfaceId,
                             System::IThreadInvoker* clientInvoker, System::IThreadInvoker& ownerInvoker);
    // Deletes a proxy handed out under the entry's identifier (nothing for null).
    using Destroy = void (*)(void* proxy);

    Create create = nullptr;
    Destroy destroy = nullptr;
};

class CNamedObjectsMTProxyFactory : public virtual Runtime::INamedObjectsFactory
{
public:
    CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary& objects,
                                System::IThreadInvoker& ownerInvoker);

    // Null for an unknown name, a null or unknown identifier, or an object
    // without that facet.
    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker* clientInvoker) const override;
    // False for a null or unknown identifier (nothing deleted); otherwise
    // deletes a non-null proxy through the identifier's interface and answers true.
    bool ServesInterface(void* object, const char* interfaceId) const override;
    // The dictionary's names.
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override;

    // The table entry of an identifier; null when there is none.
    static const SMTProxyCreator* FindCreator(const char* interfaceId);
    static int GetCreatorCount();

private:
    const Runtime::IConstDynamicObjectsDictionary& m_objects;
    System::IThreadInvoker& m_ownerInvoker;
};

} // namespace Orvel::DataModel
