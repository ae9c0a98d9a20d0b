/*
 * Turns a name and an interface identifier into a new cross-thread proxy, and later deletes that
 * proxy. GetObject finds the object in the dictionary and the identifier's entry in the creator
 * table, then runs the entry's creator, which asks the object for the source interface and wraps
 * it. ServesInterface looks up the same table and runs the entry's destroyer. Proxies travel as
 * void pointers between the two, so both calls must name the same identifier for the pointer to be
 * read back as the type it was made from.
 */
#include "datamodel/proxies/NamedObjectsMTProxyFactory.h"

#include "core/strings/CharString.h"
#include "core/objects/DynamicObjectsDictionary.h"
#include "datamodel/proxies/ActionMTProxy.h"
#include "datamodel/proxies/CaptureMTProxy.h"
#include "datamodel/proxies/CaptureObjectMTProxy.h"
#include "datamodel/proxies/EventProviderMTProxy.h"
#include "datamodel/proxies/ObjectInfoProxy.h"
#include "serialization/ValueSerializeProxy.h"

#include <cstring>
#include <unordered_map>

namespace Orvel::DataModel
{

namespace
{

using Runtime::TypeIdOf;

// Compares the text, not the address, so equal identifiers match wherever their strings are
// stored. Neither argument may be null; GetObject meets this because Find rejects a null
// identifier before a creator can run.
bool SameId(const char* a, const char* b)
{
    return std::strcmp(a, b) == 0;
}

// The pointer must have been converted to void from exactly this Face. A proxy's Face part need
// not start at the proxy's own address, so casting from another of its interfaces would delete at
// a wrong address.
template <typename Face>
void DestroyAs(void* proxy)
{
    delete static_cast<Face*>(proxy);
}

// The capture kinds: the object's interface and the proxy interface share one
// creator and differ in the face returned.
template <typename Proxy, typename Asked, typename ProxyFace>
void* CreateCaptureProxy(Runtime::IDynamicObject& object, const char* interfaceId,
                         System::IThreadInvoker* clientInvoker, System::IThreadInvoker& ownerInvoker)
{
    // Two table entries lead to this creator, so it has to find out again which of the two faces
    // the caller asked for.
    const bool asksProxyFace = SameId(interfaceId, TypeIdOf<ProxyFace>());
    if (!asksProxyFace && !SameId(interfaceId, TypeIdOf<Asked>()))
        return nullptr;
    // The object is always asked for the plain interface, even when the proxy face is wanted: a
    // request for ICaptureParamProxy looks up ICaptureParam on the object and wraps that.
    auto* source = static_cast<Asked*>(object.GetInterface(TypeIdOf<Asked>()));
    if (source == nullptr)
        return nullptr;
    auto* proxy = new Proxy(*source, clientInvoker, ownerInvoker);
    // The cast to the face comes before the conversion to void, because the two faces may lie at
    // different addresses in the proxy. Each address matches the DestroyAs registered under the
    // same identifier.
    if (asksProxyFace)
        return static_cast<ProxyFace*>(proxy);
    return static_cast<Asked*>(proxy);
}

// Facets whose proxy is built with both invokers.
template <typename Proxy, typename Face>
void* CreateFacetProxy(Runtime::IDynamicObject& object, const char* interfaceId,
                       System::IThreadInvoker* clientInvoker, System::IThreadInvoker& ownerInvoker)
{
    if (!SameId(interfaceId, TypeIdOf<Face>()))
        return nullptr;
    auto* source = static_cast<Face*>(object.GetInterface(TypeIdOf<Face>()));
    if (source == nullptr)
        return nullptr;
    return static_cast<Face*>(new Proxy(*source, clientInvoker, ownerInvoker));
}

// The value serialisation facets run on the owner thread only.
template <typename Proxy, typename Face>
void* CreateSerializationProxy(Runtime::IDynamicObject& object, const char* interfaceId, System::IThreadInvoker*,
                               System::IThreadInvoker& ownerInvoker)
{
    // The client invoker is left unnamed in the signature and ignored, but must stay there so that
    // the function fits the table's Create type.
    if (!SameId(interfaceId, TypeIdOf<Face>()))
        return nullptr;
    auto* source = static_cast<Face*>(object.GetInterface(TypeIdOf<Face>()));
    if (source == nullptr)
        return nullptr;
    return static_cast<Face*>(new Proxy(*source, ownerInvoker));
}

// Maps identifier text to a creator and destroyer pair. Entries are added only during construction
// and the shared instance is const, so lookups from several threads need no lock.
class CCreatorTable
{
public:
    CCreatorTable()
    {
        using namespace Objects;
        // Writable and read-only interfaces are registered as separate kinds. An object that
        // offers only IConstCaptureParam therefore gives a proxy for that identifier and null for
        // ICaptureParam.
        AddCaptureKind<CCaptureParamMTProxy, ICaptureParam, ICaptureParamProxy>();
        AddCaptureKind<CConstCaptureParamMTProxy, IConstCaptureParam, IConstCaptureParamProxy>();
        AddCaptureKind<CCaptureStringMTProxy, ICaptureString, ICaptureStringProxy>();
        AddCaptureKind<CConstCaptureStringMTProxy, IConstCaptureString, IConstCaptureStringProxy>();
        AddCaptureKind<CCaptureCurveMTProxy, ICaptureCurve, ICaptureCurveProxy>();
        AddCaptureKind<CConstCaptureCurveMTProxy, IConstCaptureCurve, IConstCaptureCurveProxy>();
        AddCaptureKind<CCaptureSurfaceMTProxy, ICaptureSurface, ICaptureSurfaceProxy>();
        AddCaptureKind<CConstCaptureSurfaceMTProxy, IConstCaptureSurface, IConstCaptureSurfaceProxy>();
        AddCaptureKind<CCaptureCustomPropertyMTProxy, ICaptureCustomProperty, ICaptureCustomPropertyProxy>();
        AddCaptureKind<CConstCaptureCustomPropertyMTProxy, IConstCaptureCustomProperty,
                       IConstCaptureCustomPropertyProxy>();

        // The creator is passed in explicitly because facets differ in how their proxy is built:
        // those here take both invokers, the serialisation ones further down only the owner's.
        AddFacet<CCaptureMTProxy, Core::ICapture>(&CreateFacetProxy<CCaptureMTProxy, Core::ICapture>);
        AddFacet<CConstCaptureMTProxy, Core::IConstCapture>(&CreateFacetProxy<CConstCaptureMTProxy, Core::IConstCapture>);
        AddFacet<CConstObjectInfoProxy, IConstObjectInfo>(&CreateFacetProxy<CConstObjectInfoProxy, IConstObjectInfo>);
        AddFacet<CValueChangedEventProviderMTProxy, Core::IValueChangedEventProvider>(
            &CreateFacetProxy<CValueChangedEventProviderMTProxy, Core::IValueChangedEventProvider>);
        AddFacet<CEventProviderMTProxy, Core::IEventProvider>(
            &CreateFacetProxy<CEventProviderMTProxy, Core::IEventProvider>);
        AddFacet<CConstActionMTProxy, IConstAction>(&CreateFacetProxy<CConstActionMTProxy, IConstAction>);

        using namespace Serialization;
        AddFacet<CValueSerializeProxy, IValueSerialize>(&CreateSerializationProxy<CValueSerializeProxy, IValueSerialize>);
        AddFacet<CValueDeSerializeProxy, IValueDeSerialize>(
            &CreateSerializationProxy<CValueDeSerializeProxy, IValueDeSerialize>);
        AddFacet<CValueSerializableProxy, IValueSerializable>(
            &CreateSerializationProxy<CValueSerializableProxy, IValueSerializable>);
    }

    // The returned pointer stays valid for as long as the table does, since no entry is added or
    // removed after construction.
    const SMTProxyCreator* Find(const char* interfaceId) const
    {
        if (interfaceId == nullptr)
            return nullptr;
        const auto entry = m_entries.find(Core::CCharString(interfaceId));
        return entry != m_entries.end() ? &entry->second : nullptr;
    }

    // Counts identifiers, not proxy classes: ten capture kinds with two identifiers each, six
    // facets and three serialisation facets make 29 when all identifiers differ.
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    template <typename Proxy, typename Asked, typename ProxyFace>
    void AddCaptureKind()
    {
        const SMTProxyCreator::Create create = &CreateCaptureProxy<Proxy, Asked, ProxyFace>;
        Add(TypeIdOf<Asked>(), create, &DestroyAs<Asked>);
        Add(TypeIdOf<ProxyFace>(), create, &DestroyAs<ProxyFace>);
    }

    template <typename Proxy, typename Face>
    void AddFacet(SMTProxyCreator::Create create)
    {
        Add(TypeIdOf<Face>(), create, &DestroyAs<Face>);
    }

    void Add(const char* interfaceId, SMTProxyCreator::Create create, SMTProxyCreator::Destroy destroy)
    {
        // An identifier that is already present keeps its first entry, and the later one is
        // dropped silently. A new kind therefore needs an identifier of its own.
        m_entries.emplace(Core::CCharString(interfaceId), SMTProxyCreator{create, destroy});
    }

    std::unordered_map<Core::CCharString, SMTProxyCreator, Core::CCharStringHash> m_entries;
};

const CCreatorTable& GetCreatorTable()
{
    static const CCreatorTable table; // filled once, thread-safely, on first use
    return table;
}

} // namespace

CNamedObjectsMTProxyFactory::CNamedObjectsMTProxyFactory(const Runtime::IConstDynamicObjectsDictionary& objects,
                                                         System::IThreadInvoker& ownerInvoker)
    : m_objects(objects), m_ownerInvoker(ownerInvoker)
{
    // The result is not needed; the call makes sure the table is filled by now, so the first
    // GetObject does not have to build it.
    GetCreatorTable();
}

void* CNamedObjectsMTProxyFactory::GetObject(const char* name, const char* interfaceId,
                                             System::IThreadInvoker* clientInvoker) const
{
    Runtime::IDynamicObject* object = m_objects.GetObject(name);
    if (object == nullptr)
        return nullptr;
    const SMTProxyCreator* creator = FindCreator(interfaceId);
    if (creator == nullptr || creator->create == nullptr)
        return nullptr;
    return creator->create(*object, interfaceId, clientInvoker, m_ownerInvoker);
}

// A null object with a known identifier deletes nothing and still answers true, so the call can
// also be used to ask whether an identifier is served.
bool CNamedObjectsMTProxyFactory::ServesInterface(void* object, const char* interfaceId) const
{
    const SMTProxyCreator* creator = FindCreator(interfaceId);
    if (creator == nullptr || creator->destroy == nullptr)
        return false;
    if (object != nullptr)
        creator->destroy(object);
    return true;
}

Core::IConstValueIterator<const char*>* CNamedObjectsMTProxyFactory::CreateNamesIterator() const
{
    return m_objects.CreateNamesIterator();
}

const SMTProxyCreator* CNamedObjectsMTProxyFactory::FindCreator(const char* interfaceId)
{
    return GetCreatorTable().Find(interfaceId);
}

int CNamedObjectsMTProxyFactory::GetCreatorCount()
{
    return GetCreatorTable().GetCount();
}

} // namespace Orvel::DataModel
