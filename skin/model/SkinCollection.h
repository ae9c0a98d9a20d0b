#pragma once

// Collections of a skin: a COLLECTION element declares a counted list of items,
// each a small skin of its own built from the element's recorded content; a
// FOREACH element declares a collection with one item per index that all its
// source collections have. Item i of a collection "voices" is named
// "voices[i]"; items are always added and removed at the end, so existing items
// keep their index, name and objects. The items themselves come from an item
// factory (ISkinCollectionItemFactory), which the skin's builders provide.
//
// No lock: collections live on the thread that builds and runs their skin
// model, and their events fire there.

#include <memory>
#include <string>
#include <vector>

#include "core/Command.h"
#include "core/NamedAttributes.h"
#include "datamodel/capture/base/CollectionInterfaces.h"

namespace Orvel::AppEngine
{

class ISkinModel;

// Makes, keeps and removes the items of one collection. GetCount is the number
// of item slots.
class ISkinCollectionItemFactory : public virtual Core::IConstCount
{
public:
    virtual void BeginChanges() = 0;
    // Adds `delta` empty slots at the end when delta >= 1.
    virtual void Grow(int delta) = 0;
    // Builds the item of a slot; a failed build leaves what was built in the slot.
    virtual bool CreateItem(int index, const char* name, const Core::IConstNamedAttributes& parameters) = 0;
    virtual bool CreatePrototype(int index, const char* name,
                                 const Core::IConstNamedAttributes& parameters) = 0;
    // Empties the slot and hands its item over (the caller deletes it); null
    // past the slots or for an empty slot.
    virtual ICollectionItem* DetachItem(int index) = 0;
    virtual ICollectionItem* GetItem(int index) const = 0;
    // Removes -delta slots from the end when delta < 0; they must be empty.
    virtual void Shrink(int delta) = 0;
    virtual void EndChanges(bool refresh) = 0;
    // The model in which the items' objects live, or null.
    virtual ISkinModel* GetModel() const = 0;
};

// The most items a collection holds. Each item is a small skin of its own, so a
// count beyond this (from a skin, a saved state or a script) would exhaust memory
// long before the items could be shown; larger counts are lowered to it.
constexpr int kMaxSkinCollectionCount = 65536;

class CSkinCollectionBase : public virtual IConstCollection
{
public:
    explicit CSkinCollectionBase(const char* id);
    CSkinCollectionBase(const CSkinCollectionBase&) = delete;
    CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;
    // Sets the count to 0 (every item disconnected, then deleted), then deletes
    // the factory.
    ~CSkinCollectionBase() override;

    // The prefix of the item parameters ("item" by default): item_id, item_index.
    void SetItemName(const char* name);
    const char* GetItemName() const { return m_itemName.c_str(); }
    const char* GetId() const { return m_id.c_str(); }
    // A negative bound is no bound.
    void SetCountRange(int minimum, int maximum);
    // Takes the factory over and builds the items of the current count.
    void SetItemFactory(ISkinCollectionItemFactory* factory);
    ISkinCollectionItemFactory* GetItemFactory() const { return m_factory.get(); }
    // The description of the count parameter (not owned; cleared by Disconnect).
    void SetCountInfo(const DataModel::IConstObjectInfo* info) { m_countInfo = info; }

    void DisconnectPrototype();
    void RemovePrototype();

    int GetCount() const override { return m_count; }
    Core::TIArgEventProvider<int>& GetCountChangedEvent() const override { return m_countChangedEvent; }
    Core::IEventProvider& GetItemsChangedEvent() const override { return m_itemsChangedEvent; }
    ICollectionItem* GetItem(int index) const override;
    bool Prepare() override;
    // Disconnects every item (they stay until the count drops) and forgets the
    // count description.
    void Disconnect() override;

protected:
    // The item parameters beyond <item>_id and <item>_index (a negative index
    // stands for the prototype).
    virtual void AddItemParameters(Core::INamedAttributes& parameters, int index) const;
    virtual bool PrepareSources();

    // Clamps into the range and to kMaxSkinCollectionCount, stores and synchronises.
    void SetClampedCount(int count);
    int Clamp(int count) const;
    // Makes the factory's items follow the count.
    void Synchronise();
    void BeginChangesOnce();
    void EndChangesAndClear(bool refresh);
    void DisconnectItems(int from, int to);
    const DataModel::IConstObjectInfo* GetCountInfoReference() const { return m_countInfo; }
    bool IsChanging() const { return m_changing; }

private:
    const std::string m_id;
    std::string m_itemName = "item";
    int m_count = 0;
    int m_minimum = 0;
    int m_maximum = -1;
    bool m_prepared = false;
    bool m_changing = false;
    std::unique_ptr<ISkinCollectionItemFactory> m_factory;
    mutable Core::TArgEventProvider<int> m_countChangedEvent;
    mutable Core::CEventProvider m_itemsChangedEvent;
    const DataModel::IConstObjectInfo* m_countInfo = nullptr;
};

// The collection of a COLLECTION element: its count is set from outside.
class CSkinCollection : public CSkinCollectionBase, public virtual ICollection
{
public:
    explicit CSkinCollection(const char* id);

    // Clamped into the range, then to kMaxSkinCollectionCount; setting the
    // current count again does nothing.
    void SetCount(int count) override { SetClampedCount(count); }
    const DataModel::IConstObjectInfo* GetCountInfo() const override { return GetCountInfoReference(); }
};

// The collection of a FOREACH element: as many items as the smallest of its
// sources has (0 without sources), within its own range.
class CForEachSkinCollection : public CSkinCollectionBase
{
public:
    explicit CForEachSkinCollection(const char* id);
    // Disconnects (leaving the sources), then as the base.
    ~CForEachSkinCollection() override;

    // The source is not owned and must stay until Disconnect.
    void AddSource(const char* id, const IConstCollection& source);
    // Also stops following the sources and forgets them.
    void Disconnect() override;

protected:
    void AddItemParameters(Core::INamedAttributes& parameters, int index) const override;
    bool PrepareSources() override;

private:
    struct SSource
    {
        std::string id;
        const IConstCollection* collection;
    };

    void Recompute();
    // A source announces a new count: items past it name source items that may
    // be about to disappear, so they are disconnected now.
    void OnSourceCountChanging(int count);
    void OnSourceItemsChanged();

    std::vector<SSource> m_sources;
    Core::TArgCommand<CForEachSkinCollection, int> m_countListener{
        this, &CForEachSkinCollection::OnSourceCountChanging};
    Core::TCommand<CForEachSkinCollection> m_itemsListener{this,
                                                           &CForEachSkinCollection::OnSourceItemsChanged};
};

} // namespace Orvel::AppEngine

