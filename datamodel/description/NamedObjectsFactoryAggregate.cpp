/*
 * Forwards each question to the owned factories in the order they were added. Lookups stop at the
 * first match, while listing names gathers from the whole list. Copying clones the factories one
 * by one in the same order.
 */
#include "datamodel/description/NamedObjectsFactoryAggregate.h"

#include "core/base/StdIterators.h"

namespace Orvel::Runtime
{

CNamedObjectsFactoryAggregate::CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other)
    : INamedObjectsFactory(), IClonableNamedObjectsFactory()
{
    m_factories.reserve(other.m_factories.size());
    for (const auto& factory : other.m_factories)
        Add(factory->Clone());
}

void CNamedObjectsFactoryAggregate::Add(IClonableNamedObjectsFactory* factory)
{
    // The loops over the list dereference its entries without a check, so null must not enter it.
    if (factory != nullptr)
        m_factories.emplace_back(factory);
}

void* CNamedObjectsFactoryAggregate::GetObject(const char* name, const char* interfaceId,
                                               System::IThreadInvoker* context) const
{
    for (const auto& factory : m_factories)
        if (void* object = factory->GetObject(name, interfaceId, context))
            return object;
    return nullptr;
}

bool CNamedObjectsFactoryAggregate::ServesInterface(void* object, const char* interfaceId) const
{
    // A null object asks whether the interface is served at all. The first factory to say yes also
    // decides for the object; later ones are not asked, even if it then answers false.
    for (const auto& factory : m_factories)
        if (factory->ServesInterface(nullptr, interfaceId))
            return object == nullptr || factory->ServesInterface(object, interfaceId);
    return false;
}

Core::IConstValueIterator<const char*>* CNamedObjectsFactoryAggregate::CreateNamesIterator() const
{
    auto names = std::make_unique<Core::TConstValueIteratorStdMux<const char*>>();
    bool any = false;
    for (const auto& factory : m_factories)
    {
        Core::IConstValueIterator<const char*>* iterator = factory->CreateNamesIterator();
        any = any || iterator != nullptr;
        names->Add(iterator);
    }
    // With no iterator found, unique_ptr frees the multiplexer; otherwise the caller receives it.
    return any ? names.release() : nullptr;
}

IClonableNamedObjectsFactory* CNamedObjectsFactoryAggregate::Clone() const
{
    return new CNamedObjectsFactoryAggregate(*this);
}

} // namespace Orvel::Runtime
