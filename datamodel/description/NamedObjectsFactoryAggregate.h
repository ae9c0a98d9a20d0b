#pragma once

// An owning list of metadata factories that reads as one factory: a
// description can own one as its metadata when it must carry the metadata of
// several sources. Built empty, then factories are appended in order; earlier
// factories answer first.

#include "core/objects/NamedObjectsFactory.h"

#include <memory>
#include <vector>

namespace Orvel::Runtime
{

class CNamedObjectsFactoryAggregate : public virtual IClonableNamedObjectsFactory
{
public:
    CNamedObjectsFactoryAggregate() = default;
    // Clones every factory of the other.
    CNamedObjectsFactoryAggregate(const CNamedObjectsFactoryAggregate& other);
    CNamedObjectsFactoryAggregate& operator=(const CNamedObjectsFactoryAggregate&) = delete;
    ~CNamedObjectsFactoryAggregate() override = default;

    // Takes ownership; null is ignored.
    void Add(IClonableNamedObjectsFactory* factory);
    int GetCount() const { return static_cast<int>(m_factories.size()); }
    const IClonableNamedObjectsFactory& GetAt(int index) const { return *m_factories[static_cast<std::size_t>(index)]; }

    // The first factory's non-null answer.
    void* GetObject(const char* name, const char* interfaceId, System::IThreadInvoker* context) const override;
    // True when any factory serves the interface; an object is released by the
    // first factory that serves its interface.
    bool ServesInterface(void* object, const char* interfaceId) const override;
    // The names of every factory, in factory order (a name served by two
    // factories appears twice); null when no factory lists names.
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override;
    IClonableNamedObjectsFactory* Clone() const override;

private:
    std::vector<std::unique_ptr<IClonableNamedObjectsFactory>> m_factories;
};

} // namespace Orvel::Runtime
