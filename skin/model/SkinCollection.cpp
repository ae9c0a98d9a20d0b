/*
 * Keeps the number of items in a factory equal to a collection's count. Changes of the count go
 * through Synchronise, which announces the new count while the old items still exist, builds or
 * deletes items at the end, then reports that the items changed. A for-each collection listens to
 * both events of its sources: on the first it disconnects items about to lose their source, on the
 * second it recomputes its own count.
 */
#include "skin/model/SkinCollection.h"

#include <algorithm>
#include <string>

namespace Orvel::AppEngine
{

namespace
{

// "voices" with 2 gives "voices[2]"; a negative index gives "voices[]", the name used for the
// prototype.
std::string ItemName(const std::string& id, int index)
{
    return index < 0 ? id + "[]" : id + "[" + std::to_string(index) + "]";
}

} // namespace

CSkinCollectionBase::CSkinCollectionBase(const char* id) : m_id(id != nullptr ? id : "") {}

CSkinCollectionBase::~CSkinCollectionBase()
{
    // Set directly, not through Clamp, so that a minimum cannot keep items alive.
    m_count = 0;
    Synchronise();
    m_factory.reset();
}

void CSkinCollectionBase::SetItemName(const char* name)
{
    m_itemName = name != nullptr ? name : "";
}

void CSkinCollectionBase::SetCountRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
    m_factory.reset(factory);
    Synchronise();
}

ICollectionItem* CSkinCollectionBase::GetItem(int index) const
{
    // Both limits are needed: while Synchronise runs, m_count already holds the new number and the
    // factory may still have the old one.
    if (!m_factory || index < 0 || index >= m_count || index >= m_factory->GetCount())
        return nullptr;
    return m_factory->GetItem(index);
}

int CSkinCollectionBase::Clamp(int count) const
{
    if (m_minimum >= 0 && count < m_minimum)
        count = m_minimum;
    // The maximum is applied after the minimum and wins if they conflict. With the initial range
    // of 0 and -1, a count of -3 becomes 0 and 70000 becomes 65536.
    if (m_maximum >= 0 && count > m_maximum)
        count = m_maximum;
    return std::min(count, kMaxSkinCollectionCount);
}

void CSkinCollectionBase::SetClampedCount(int count)
{
    m_count = Clamp(count);
    Synchronise();
}

// Needs a factory. The flag keeps nested work from opening a second bracket.
void CSkinCollectionBase::BeginChangesOnce()
{
    if (m_changing)
        return;
    m_changing = true;
    m_factory->BeginChanges();
}

void CSkinCollectionBase::EndChangesAndClear(bool refresh)
{
    m_factory->EndChanges(refresh);
    m_changing = false;
}

void CSkinCollectionBase::DisconnectItems(int from, int to)
{
    for (int index = from; index < to; ++index)
    {
        if (ICollectionItem* item = m_factory->GetItem(index))
            item->Disconnect();
    }
}

void CSkinCollectionBase::AddItemParameters(Core::INamedAttributes&, int) const {}

bool CSkinCollectionBase::PrepareSources()
{
    return true;
}

void CSkinCollectionBase::Synchronise()
{
    if (!m_factory)
        return;
    const int current = m_factory->GetCount();
    const int count = m_count;
    if (current == count)
        return;
    // Must come before any item goes, as listeners may still have to disconnect from the leaving
    // items.
    m_countChangedEvent.Notify(count);
    BeginChangesOnce();
    // Grow and Shrink each ignore the other's sign. From 2 to 5, Grow(3) adds slots 2 to 4 and
    // Shrink(3) does nothing; from 5 to 2, Grow(-3) does nothing and Shrink(-3) removes the
    // emptied slots.
    m_factory->Grow(count - current);
    if (count > current)
    {
        for (int index = current; index < count; ++index)
        {
            Core::CNamedAttributes parameters;
            const std::string name = ItemName(m_id, index);
            parameters.SetValue((m_itemName + "_id").c_str(), name.c_str());
            parameters.SetValue((m_itemName + "_index").c_str(), std::to_string(index).c_str());
            AddItemParameters(parameters, index);
            m_factory->CreateItem(index, name.c_str(), parameters);
        }
    }
    else
    {
        // Every leaving item lets go of the others before any of them is deleted.
        DisconnectItems(count, current);
        for (int index = count; index < current; ++index)
            delete m_factory->DetachItem(index);
    }
    m_factory->Shrink(count - current);
    EndChangesAndClear(true);
    m_itemsChangedEvent.Notify();
}

bool CSkinCollectionBase::Prepare()
{
    if (m_prepared)
        return true;
    // Set before the sources are prepared, so a call that leads back here returns at once.
    m_prepared = true;
    const bool sourcesPrepared = PrepareSources();
    if (!m_factory)
        return false;
    Core::CNamedAttributes parameters;
    const std::string name = ItemName(m_id, -1);
    parameters.SetValue((m_itemName + "_id").c_str(), name.c_str());
    parameters.SetValue((m_itemName + "_index").c_str(), "0");
    AddItemParameters(parameters, -1);
    m_factory->BeginChanges();
    m_factory->Grow(1);
    const bool created = m_factory->CreatePrototype(0, name.c_str(), parameters);
    // A positive delta removes nothing, so the prototype stays in slot 0 until RemovePrototype.
    m_factory->Shrink(1);
    m_factory->EndChanges(false);
    return sourcesPrepared && created;
}

void CSkinCollectionBase::DisconnectPrototype()
{
    if (!m_prepared || !m_factory || m_factory->GetCount() < 1)
        return;
    if (ICollectionItem* prototype = m_factory->GetItem(0))
        prototype->Disconnect();
}

void CSkinCollectionBase::RemovePrototype()
{
    if (m_prepared && m_factory && m_factory->GetCount() >= 1)
    {
        m_factory->BeginChanges();
        delete m_factory->DetachItem(0);
        m_factory->Shrink(-1);
        m_factory->EndChanges(true);
    }
    // Lets a later Prepare build a prototype again.
    m_prepared = false;
}

void CSkinCollectionBase::Disconnect()
{
    if (m_factory)
    {
        BeginChangesOnce();
        DisconnectItems(0, m_factory->GetCount());
        EndChangesAndClear(true);
    }
    m_countInfo = nullptr;
}

CSkinCollection::CSkinCollection(const char* id) : CSkinCollectionBase(id) {}

CForEachSkinCollection::CForEachSkinCollection(const char* id) : CSkinCollectionBase(id) {}

CForEachSkinCollection::~CForEachSkinCollection()
{
    // Has to happen here: in the base destructor the call would no longer reach this class, and
    // the listeners would stay registered with the sources.
    Disconnect();
}

void CForEachSkinCollection::AddSource(const char* id, const IConstCollection& source)
{
    m_sources.push_back({id != nullptr ? id : "", &source});
    source.GetCountChangedEvent().AddListener(&m_countListener);
    source.GetItemsChangedEvent().AddListener(&m_itemsListener);
    Recompute();
}

void CForEachSkinCollection::Recompute()
{
    int smallest = 0;
    for (std::size_t i = 0; i < m_sources.size(); ++i)
    {
        // The first source sets the start value: counts 4, 2 and 7 give 2, and no sources give 0.
        // SetClampedCount may still raise the result to the minimum.
        const int count = m_sources[i].collection->GetCount();
        smallest = i == 0 ? count : std::min(smallest, count);
    }
    SetClampedCount(smallest < 1 ? 0 : smallest);
}

void CForEachSkinCollection::OnSourceCountChanging(int count)
{
    if (GetItemFactory() == nullptr)
        return;
    // If a bracket is already open, whoever opened it closes it.
    const bool wasChanging = IsChanging();
    BeginChangesOnce();
    // With 5 items and a source going to 3, items 3 and 4 are disconnected. For a growing source
    // the range is empty. Deletion waits for OnSourceItemsChanged.
    DisconnectItems(std::max(count, 0), std::min(GetCount(), GetItemFactory()->GetCount()));
    if (!wasChanging)
        EndChangesAndClear(false);
}

void CForEachSkinCollection::OnSourceItemsChanged()
{
    Recompute();
}

void CForEachSkinCollection::AddItemParameters(Core::INamedAttributes& parameters, int index) const
{
    for (const SSource& source : m_sources)
    {
        // For source "voices", item name "item" and index 2, this sets voices_item_id to
        // "voices[2]".
        const std::string name = source.id + "_" + GetItemName() + "_id";
        parameters.SetValue(name.c_str(), ItemName(source.id, index).c_str());
    }
}

bool CForEachSkinCollection::PrepareSources()
{
    // Prepare stands left of the &&, so every source is prepared even after one has failed.
    bool all = true;
    for (const SSource& source : m_sources)
        all = const_cast<IConstCollection*>(source.collection)->Prepare() && all;
    return all;
}

void CForEachSkinCollection::Disconnect()
{
    // Items let go first, while the sources are still known and followed.
    CSkinCollectionBase::Disconnect();
    for (const SSource& source : m_sources)
    {
        Core::TIArgCommand<int>* countListener = &m_countListener;
        Core::ICommand* itemsListener = &m_itemsListener;
        source.collection->GetCountChangedEvent().RemoveListener(countListener, false);
        source.collection->GetItemsChangedEvent().RemoveListener(itemsListener, false);
    }
    m_sources.clear();
}

} // namespace Orvel::AppEngine
