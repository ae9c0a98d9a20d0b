#pragma once

// The faces of a collection of a skin: a counted list of items, each a small
// model of its own. Declared here, below the skin, because the data model hands
// collections out as facets of published objects; the skin model implements
// them.

#include "core/base/Collections.h"
#include "core/threads/EventProvider.h"
#include "core/objects/TypeInfo.h"
#include "datamodel/capture/base/Connect.h"

namespace Orvel::DataModel
{
class IConstObjectInfo;
}
namespace Orvel::Runtime
{
class IDynamicObject;
}

namespace Orvel::AppEngine
{

// One item of a collection.
class ICollectionItem : public virtual Core::IDisconnect
{
public:
    // The item's object of that short name (the item's own model knows it as
    // "<item name>.<name>"), or null.
    virtual Runtime::IDynamicObject* GetObject(const char* name) = 0;
};

class IConstCollection : public virtual Core::IConstCount, public virtual Core::IDisconnect
{
public:
    // Fires with the new count before the items change.
    virtual Core::TIArgEventProvider<int>& GetCountChangedEvent() const = 0;
    // Fires after the items have changed.
    virtual Core::IEventProvider& GetItemsChangedEvent() const = 0;
    // Null without a factory or for an index outside the factory's slots.
    virtual ICollectionItem* GetItem(int index) const = 0;
    // Builds the prototype item "<id>[]", against which scripts are compiled.
    virtual bool Prepare() = 0;
};

class ICollection : public virtual IConstCollection, public virtual Core::ICount
{
public:
    // The description of the collection's count parameter, or null; the model
    // state asks the persistency policy with it whether a count is restored.
    virtual const DataModel::IConstObjectInfo* GetCountInfo() const = 0;
};

} // namespace Orvel::AppEngine

ORVEL_DECLARE_TYPE_INFO(Orvel::AppEngine::IConstCollection, "IConstCollection",
                        "{678763D0-382C-4946-A1B9-5F13ACD72127}");
ORVEL_DECLARE_TYPE_INFO(Orvel::AppEngine::ICollection, "ICollection", "{933F7F5A-E9E7-41f1-BD26-D139A3175F33}");
