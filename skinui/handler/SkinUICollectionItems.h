#pragma once

// The items of a COLLECTION or FOREACH of a skin's user interface. Each item
// is a small skin of its own (a skin UI context with its model) built from the
// element's recorded content by a handler whose root state is where the
// element stood, so its cells and widgets land there, after the element's
// siblings and after the items before it. The item's objects enter the
// enclosing skin's model; its gestures count in the enclosing skin; its work
// goes through a cancellable invoker over the enclosing model's thread, so
// that removing an item cancels what it still had pending.
//
// GUI thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/threads/CancellableThreadInvoker.h"
#include "core/objects/MessageLog.h"
#include "skin/SkinParser.h"
#include "skin/factory/ActionFactoryRegistry.h"
#include "skin/model/SkinCollection.h"
#include "skinui/handler/GUISkinData.h"
#include "skinui/handler/SkinUIElementsHandler.h"

namespace Orvel::AppEngine
{

class CSkinUICollectionItem : public virtual ICollectionItem
{
public:
    // The parent is not owned and outlives the item.
    CSkinUICollectionItem(ISkinUI& parent, const char* name);
    CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
    CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;
    // Disconnects; the context then clears itself.
    ~CSkinUICollectionItem() override;

    CGUISkinData& GetSkinData() { return m_data; }
    // "<item name>.<name>" among the item's objects, or null.
    Runtime::IDynamicObject* GetObject(const char* name) override;
    // Once: cancels the pending work, ends the gestures the item still holds
    // (the parent would otherwise count them for ever), leaves the parent's
    // gesture count, takes the objects out of the parent model and
    // disconnects the model (its objects stay until the item is deleted).
    void Disconnect() override;

private:
    ISkinUI& m_parent;
    System::CCancellableThreadInvoker m_invoker;
    CGUISkinData m_data;
    bool m_disconnected = false;
};

class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
    // Takes over the content and, when `ownsContext`, the parser context (may
    // be null). The skin UI and the resource provider are not owned.
    CSkinUICollectionItemFactory(ISkinUI& skinUI, Skin::IParsedTemplate* content,
                                 Graphics::CResourcesManagerProxy* resourceProvider,
                                 const CSkinUIElementsHandler::CHandlerState& state,
                                 Skin::CSkinParserContext* context, bool ownsContext);
    CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
    CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;
    ~CSkinUICollectionItemFactory() override;

    // The host's own elements (not owned), offered to every item.
    void AddCustomWidgetParser(const char* name, ICustomWidgetParser* parser);
    CActionFactoryRegistry& GetCustomActionFactories() { return m_actionFactories; }
    // Where the next item starts.
    const CSkinUIElementsHandler::CHandlerState& GetState() const { return m_state; }

    int GetCount() const override { return static_cast<int>(m_slots.size()); }
    // The container where the element stood stops laying out (and so
    // repainting) until EndChanges, which lays it out once and, when asked,
    // repaints it.
    void BeginChanges() override;
    void Grow(int delta) override;
    // False when the item's build failed or logged an error; the item stays
    // in its slot either way, and its errors and warnings reach the parent
    // model's log after the item's name.
    bool CreateItem(int index, const char* name, const Core::IConstNamedAttributes& parameters) override;
    bool CreatePrototype(int index, const char* name, const Core::IConstNamedAttributes& parameters) override;
    ICollectionItem* DetachItem(int index) override;
    ICollectionItem* GetItem(int index) const override;
    void Shrink(int delta) override;
    void EndChanges(bool refresh) override;
    ISkinModel* GetModel() const override { return &m_skinUI.GetSkinModel(); }

private:
    bool Build(int index, const char* name, const Core::IConstNamedAttributes& parameters, bool prototype);

    ISkinUI& m_skinUI;
    std::unique_ptr<Skin::IParsedTemplate> m_content;
    Graphics::CResourcesManagerProxy* const m_resourceProvider;
    CSkinUIElementsHandler::CHandlerState m_state;
    // Where the element stood: its container is the one suspended by BeginChanges.
    const CSkinUIElementsHandler::CHandlerState m_origin;
    bool m_changing = false;
    // Where each slot's item started: items leave from the end, and the next
    // one starts where the first of them did, not after widgets that went.
    std::vector<CSkinUIElementsHandler::CHandlerState> m_itemStarts;
    Skin::CSkinParserContext* m_context;
    const bool m_ownsContext;
    std::vector<std::pair<std::string, ICustomWidgetParser*>> m_customParsers;
    CActionFactoryRegistry m_actionFactories;
    CoreUtilities::CMemMessageLog m_log;
    Skin::CSkinParser m_parser{&m_log};
    std::vector<std::unique_ptr<ICollectionItem>> m_slots;
};

} // namespace Orvel::AppEngine
