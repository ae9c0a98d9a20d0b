#pragma once

// The items of a collection declared in a MODEL section. Each item is a small
// skin model of its own, built by replaying the collection element's recorded
// content with the item's parameters ("$item_id$", "$item_index$") through a
// nested skin model factory whose outer model is the model that holds the
// collection; the item's objects are entered into that outer model under the
// same identifiers, and taken out again when the item goes.
//
// No lock: items are made and removed on the thread of the model that holds
// the collection.

#include <memory>
#include <string>
#include <vector>

#include "core/threads/CancellableThreadInvoker.h"
#include "core/objects/MessageLog.h"
#include "skin/SkinParser.h"
#include "skin/factory/ActionFactoryRegistry.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"

namespace Orvel::Skin
{
class IParsedTemplate;
}

namespace Orvel::AppEngine
{

class CSkinModelCollectionItem : public virtual ICollectionItem
{
public:
    // The item's model shares the parent's timer provider and custom-property
    // initialisation, and posts through an invoker of its own over the
    // parent's, so that its pending calls go with it. The parent is not owned.
    CSkinModelCollectionItem(ISkinModel& parent, const char* name);
    CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
    CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;
    // Disconnects, then deletes the item model's objects.
    ~CSkinModelCollectionItem() override;

    CSkinModel& GetModel() { return m_model; }
    // "<item name>.<name>" among the item model's objects, or null.
    Runtime::IDynamicObject* GetObject(const char* name) override;
    // Stops the item's pending calls, takes its objects out of the parent and
    // disconnects its model (its objects stay until the item is deleted, as
    // other items may be bound to them until they disconnect in turn). Once
    // only; later calls do nothing.
    void Disconnect() override;

private:
    ISkinModel& m_parent;
    System::CCancellableThreadInvoker m_invoker;
    CSkinModel m_model;
    bool m_disconnected = false;
};

class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes over the recorded content and the parser context (may be null:
    // the items are parsed without inherited file path, variables, defines or
    // templates). The parent is not owned and outlives the factory.
    CSkinModelCollectionItemFactory(ISkinModel& parent, Skin::IParsedTemplate* content,
                                    Skin::CSkinParserContext* context);
    CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
    CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;
    // Deletes the items left in the slots.
    ~CSkinModelCollectionItemFactory() override;

    // The custom action factories that every item's model factory offers.
    CActionFactoryRegistry& GetCustomActionFactories() { return m_actionFactories; }

    int GetCount() const override { return static_cast<int>(m_slots.size()); }
    void BeginChanges() override {}
    void Grow(int delta) override;
    // False when the item's build failed or logged an error; the item is kept
    // in the slot either way. Errors and warnings also go to the parent
    // model's log, after the item's name ("v[2]: ...").
    bool CreateItem(int index, const char* name, const Core::IConstNamedAttributes& parameters) override;
    // The same as an item built during the parent's build (nested collections
    // are compiled, stored objects and scripts are left to the parent).
    bool CreatePrototype(int index, const char* name, const Core::IConstNamedAttributes& parameters) override;
    ICollectionItem* DetachItem(int index) override;
    ICollectionItem* GetItem(int index) const override;
    void Shrink(int delta) override;
    void EndChanges(bool) override {}
    ISkinModel* GetModel() const override { return &m_parent; }

    // What the last item build logged (each build starts with an empty log).
    const CoreUtilities::CMemMessageLog& GetLog() const { return m_log; }

private:
    bool Build(int index, const char* name, const Core::IConstNamedAttributes& parameters, bool prototype);
    // Copies the errors and warnings of the last build to the parent model's
    // log, each after the item's name.
    void ForwardProblems(const char* name) const;

    ISkinModel& m_parent;
    std::unique_ptr<Skin::IParsedTemplate> m_content;
    std::unique_ptr<Skin::CSkinParserContext> m_context;
    CActionFactoryRegistry m_actionFactories;
    CoreUtilities::CMemMessageLog m_log;
    Skin::CSkinParser m_parser{&m_log};
    std::vector<std::unique_ptr<ICollectionItem>> m_slots;
};

// Takes the item model's objects out of the parent model (only the entries
// that are the item's own).
void RemoveItemObjects(ISkinModel& item, ISkinModel& parent);
// Copies the errors and warnings of an item's build to the parent model's
// log, each after the item's name ("v[2]: ...").
void ForwardItemProblems(const CoreUtilities::CMemMessageLog& itemLog, ISkinModel& parent, const char* name);

} // namespace Orvel::AppEngine
