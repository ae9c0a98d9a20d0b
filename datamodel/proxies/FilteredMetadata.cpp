/*
 * Applies a list of hidden names to a wrapped factory: GetObject refuses a listed name before the
 * source is asked, and CFilteredItemsIterator steps over listed names in an iteration. IsHiddenIn
 * decides for both, so lookup and listing agree. Each iterator and clone carries its own copy of
 * the list.
 */
#include "datamodel/proxies/FilteredMetadata.h"

#include "core/strings/StringFunctions.h"

#include <utility>

namespace Orvel::DataModel::Objects
{

namespace
{

bool IsHiddenIn(const std::string& hiddenNames, const char* name)
{
    return Core::StringContainsToken(name, hiddenNames.c_str(), ';');
}

} // namespace

// A null list becomes an empty one here, because a std::string cannot be built from a null
// pointer.
CFilteredMetadata::CFilteredMetadata(Runtime::IClonableNamedObjectsFactory* source, const char* hiddenNames)
    : CFilteredMetadata(source, false, hiddenNames != nullptr ? hiddenNames : "")
{
}

CFilteredMetadata::CFilteredMetadata(Runtime::IClonableNamedObjectsFactory* source, bool ownsSource,
                                     std::string hiddenNames)
    : m_source(source), m_ownsSource(ownsSource), m_hiddenNames(std::move(hiddenNames))
{
}

CFilteredMetadata::~CFilteredMetadata()
{
    // True only for filters made by Clone; one made by the public constructor leaves its source
    // alone.
    if (m_ownsSource)
        delete m_source;
}

bool CFilteredMetadata::IsHidden(const char* name) const
{
    return IsHiddenIn(m_hiddenNames, name);
}

void* CFilteredMetadata::GetObject(const char* name, const char* interfaceId,
                                   System::IThreadInvoker* context) const
{
    if (m_source == nullptr || IsHidden(name))
        return nullptr;
    return m_source->GetObject(name, interfaceId, context);
}

bool CFilteredMetadata::ServesInterface(void* object, const char* interfaceId) const
{
    return m_source != nullptr && m_source->ServesInterface(object, interfaceId);
}

Core::IConstValueIterator<const char*>* CFilteredMetadata::CreateNamesIterator() const
{
    Core::IConstValueIterator<const char*>* inner =
        m_source != nullptr ? m_source->CreateNamesIterator() : nullptr;
    if (inner == nullptr)
        return nullptr;
    return new CFilteredItemsIterator(m_hiddenNames, inner);
}

Runtime::IClonableNamedObjectsFactory* CFilteredMetadata::Clone() const
{
    Runtime::IClonableNamedObjectsFactory* sourceClone = m_source != nullptr ? m_source->Clone() : nullptr;
    return new CFilteredMetadata(sourceClone, true, m_hiddenNames);
}

CFilteredItemsIterator::CFilteredItemsIterator(std::string hiddenNames,
                                               Core::IConstValueIterator<const char*>* inner)
    : m_hiddenNames(std::move(hiddenNames)), m_inner(inner)
{
}

CFilteredItemsIterator::~CFilteredItemsIterator()
{
    delete m_inner;
}

bool CFilteredItemsIterator::IsEnd() const
{
    return m_inner == nullptr || m_inner->IsEnd();
}

void CFilteredItemsIterator::End()
{
    if (m_inner != nullptr)
        m_inner->End();
}

void CFilteredItemsIterator::First()
{
    if (m_inner == nullptr)
        return;
    m_inner->First();
    SkipHidden();
}

void CFilteredItemsIterator::Next()
{
    if (m_inner == nullptr)
        return;
    // The inner iterator may land on a hidden name. With the names "a", "default_value" and "b"
    // and "default_value" hidden, Next from "a" reaches "default_value" and SkipHidden goes on to
    // "b".
    m_inner->Next();
    SkipHidden();
}

const char* CFilteredItemsIterator::GetCurrent() const
{
    return m_inner != nullptr ? m_inner->GetCurrent() : nullptr;
}

void CFilteredItemsIterator::SkipHidden()
{
    // The callers have checked m_inner for null. IsEnd is tested before GetCurrent, so no name is
    // read past the end when the last names are hidden.
    while (!m_inner->IsEnd() && IsHiddenIn(m_hiddenNames, m_inner->GetCurrent()))
        m_inner->Next();
}

} // namespace Orvel::DataModel::Objects
