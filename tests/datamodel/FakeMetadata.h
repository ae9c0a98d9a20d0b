#pragma once

// Metadata objects for description tests: each knows whether it (or a clone
// of it) is still alive, so tests can tell when a description deletes one.

#include "core/objects/NamedObjectsFactory.h"

#include <memory>

namespace Orvel::Tests
{

class CFakeMetadata : public Orvel::Runtime::IClonableNamedObjectsFactory
{
public:
    explicit CFakeMetadata(int tag) : m_tag(tag), m_alive(std::make_shared<bool>(true)) {}
    CFakeMetadata(const CFakeMetadata& other) : m_tag(other.m_tag), m_alive(std::make_shared<bool>(true)) {}
    ~CFakeMetadata() override { *m_alive = false; }

    void* GetObject(const char*, const char*, Orvel::System::IThreadInvoker*) const override { return nullptr; }
    bool ServesInterface(void*, const char*) const override { return false; }
    Orvel::Core::IConstValueIterator<const char*>* CreateNamesIterator() const override { return nullptr; }
    IClonableNamedObjectsFactory* Clone() const override { return new CFakeMetadata(*this); }

    int GetTag() const { return m_tag; }
    // Stays valid after the object is deleted.
    std::shared_ptr<bool> GetAliveFlag() const { return m_alive; }

private:
    int m_tag;
    std::shared_ptr<bool> m_alive;
};

inline int TagOf(const Orvel::Runtime::IClonableNamedObjectsFactory* data)
{
    const auto* fake = dynamic_cast<const CFakeMetadata*>(data);
    return fake != nullptr ? fake->GetTag() : -1;
}

} // namespace Orvel::Tests
