#pragma once

// A named-objects factory that shows another factory's objects except a few
// listed by name: lookups of a hidden name fail and name iterations skip hidden
// names; everything else is passed through. The setup dialogs use it to keep
// "default_value" out of a metadata editor.
//
// A name is hidden when it occurs in the ";"-separated list as a whole item; an
// empty name or an empty list hides nothing.

#include "core/base/Collections.h"
#include "core/objects/NamedObjectsFactory.h"

#include <string>

namespace Orvel::DataModel::Objects
{

class CFilteredMetadata : public virtual Runtime::IClonableNamedObjectsFactory
{
public:
    // Wraps source without owning it; the list is copied (null: hides nothing).
    CFilteredMetadata(Runtime::IClonableNamedObjectsFactory* source, const char* hiddenNames);
    ~CFilteredMetadata() override;

    CFilteredMetadata(const CFilteredMetadata&) = delete;
    CFilteredMetadata& operator=(const CFilteredMetadata&) = delete;

    // Null for a hidden name; otherwise the source's answer.
    void* GetObject(const char* name, const char* interfaceId,
                    System::IThreadInvoker* context) const override;
    // The source's answer, hidden names or not.
    bool ServesInterface(void* object, const char* interfaceId) const override;
    // Null when the source gives no iterator. The new iterator starts where
    // the source's does: the skipping happens on First and Next, so start an
    // iteration with First.
    Core::IConstValueIterator<const char*>* CreateNamesIterator() const override;
    // A filter with the same list over the source's own clone, which it owns:
    // it outlives this filter and this filter's source.
    IClonableNamedObjectsFactory* Clone() const override;

    bool IsHidden(const char* name) const;

private:
    CFilteredMetadata(Runtime::IClonableNamedObjectsFactory* source, bool ownsSource,
                      std::string hiddenNames);

    Runtime::IClonableNamedObjectsFactory* const m_source;
    const bool m_ownsSource;
    const std::string m_hiddenNames;
};

// The names of an inner iterator without the hidden ones.
class CFilteredItemsIterator : public virtual Core::IConstValueIterator<const char*>
{
public:
    // Owns inner (may be null: then the iteration is empty).
    CFilteredItemsIterator(std::string hiddenNames, Core::IConstValueIterator<const char*>* inner);
    ~CFilteredItemsIterator() override;

    CFilteredItemsIterator(const CFilteredItemsIterator&) = delete;
    CFilteredItemsIterator& operator=(const CFilteredItemsIterator&) = delete;

    bool IsEnd() const override;
    void End() override;
    void First() override;
    void Next() override;
    const char* GetCurrent() const override;

private:
    void SkipHidden();

    const std::string m_hiddenNames;
    Core::IConstValueIterator<const char*>* const m_inner;
};

} // namespace Orvel::DataModel::Objects
