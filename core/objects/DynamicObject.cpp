/*
 * Keeps a map from interface identifiers to owning holders and answers facets from it.
 * AddInterface fills the map, and both getters look up the holder through Find and ask it for its
 * pointer. The table is created with the first accepted facet, so an object without facets carries
 * just a null pointer.
 */
#include "core/objects/DynamicObject.h"

#include <cstring>
#include <map>

#include "core/strings/CharString.h"
#include "core/objects/NamedObjectsFactory.h"

namespace Orvel::Runtime
{

struct CDynamicObject::CTable
{
    // Byte order, with zero-terminated texts looked up without a copy.
    struct SIdLess
    {
        using is_transparent = void;
        // The two overloads let the comparison mix stored ids and plain texts; with
        // is_transparent, find takes a const char* without building a CCharString.
        static const char* Text(const Core::CCharString& id) { return id.GetString(); }
        static const char* Text(const char* id) { return id; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            return std::strcmp(Text(a), Text(b)) < 0;
        }
    };
    std::map<Core::CCharString, std::unique_ptr<Core::IVoid>, SIdLess> holders;
};

// Defined here, like the destructor, because the unique_ptr member needs the complete CTable to
// delete it.
CDynamicObject::CDynamicObject() = default;

// m_table is left null on purpose: the holders are uniquely owned and their facets belong to the
// source object.
CDynamicObject::CDynamicObject(const CDynamicObject&) : IDynamicObject() {}

CDynamicObject& CDynamicObject::operator=(const CDynamicObject&)
{
    return *this;
}

CDynamicObject::~CDynamicObject() = default;

bool CDynamicObject::AddNamedObjectsFactory(INamedObjectsFactory* factory, bool owned)
{
    return AddTypedInterface<INamedObjectsFactory>(factory, owned);
}

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId)
{
    // Ownership is taken before any check, so each early return below deletes the holder.
    std::unique_ptr<Core::IVoid> owned(holder);
    if (holder == nullptr || interfaceId == nullptr || interfaceId[0] == 0)
        return false;
    if (!m_table)
        m_table = std::make_unique<CTable>();
    if (m_table->holders.find(interfaceId) != m_table->holders.end())
        return false;
    m_table->holders.emplace(Core::CCharString(interfaceId), std::move(owned));
    return true;
}

Core::IVoid* CDynamicObject::Find(const char* interfaceId) const
{
    if (interfaceId == nullptr || !m_table)
        return nullptr;
    auto found = m_table->holders.find(interfaceId);
    return found != m_table->holders.end() ? found->second.get() : nullptr;
}

const void* CDynamicObject::GetConstInterface(const char* interfaceId) const
{
    const Core::IVoid* holder = Find(interfaceId);
    return holder != nullptr ? holder->GetConstPointer() : nullptr;
}

void* CDynamicObject::GetInterface(const char* interfaceId)
{
    Core::IVoid* holder = Find(interfaceId);
    return holder != nullptr ? holder->GetPointer() : nullptr;
}

} // namespace Orvel::Runtime
