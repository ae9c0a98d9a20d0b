#include "skinui/handler/SkinUICollectionItems.h"

#include "gui/core/light/LightWidget.h"
#include "gui/core/events/WidgetInterfaces.h"
#include "gui/layout/LayoutCell.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/TemplateParser.h"
#include "skin/factory/ModelCollectionItems.h"
#include "skin/factory/SkinModelFactory.h"
#include "skinui/common/SkinWidgetOpenList.h"

namespace Orvel::AppEngine
{

// Items ------------------------------------------------------------------------------------------

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& parent, const char* name)
    : m_parent(parent), m_invoker(parent.GetSkinModel().GetThreadInvoker()),
      m_data(parent.GetSkinModel().GetTimerProvider(), &m_invoker, &parent,
             parent.GetSkinModel().GetCustomPropertyInitFactory(), nullptr)
{
    m_data.GetModel().SetName(name);
    m_parent.AddCaptureSource(m_data);
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
    Disconnect();
}

Runtime::IDynamicObject* CSkinUICollectionItem::GetObject(const char* name)
{
    const std::string id = std::string(m_data.GetModel().GetName()) + "." + (name != nullptr ? name : "");
    return m_data.GetModel().GetObjects()->GetObject(id.c_str());
}

void CSkinUICollectionItem::Disconnect()
{
    if (m_disconnected)
        return;
    m_disconnected = true;
    m_invoker.SetEnabled(false);
    m_invoker.CancelAll();
    while (m_data.IsCaptured())
        m_data.Release();
    m_parent.RemoveCaptureSource(m_data);
    RemoveItemObjects(m_data.GetModel(), m_parent.GetSkinModel());
    m_data.GetModel().Disconnect();
}

// The factory ----------------------------------------------------------------------------------------

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinUI& skinUI, Skin::IParsedTemplate* content,
                                                           Graphics::CResourcesManagerProxy* resourceProvider,
                                                           const CSkinUIElementsHandler::CHandlerState& state,
                                                           Skin::CSkinParserContext* context, bool ownsContext)
    : m_skinUI(skinUI), m_content(content), m_resourceProvider(resourceProvider), m_state(state),
      m_origin(state), m_context(context), m_ownsContext(ownsContext)
{
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
    // Every item lets go of the others before any of them is deleted.
    for (const std::unique_ptr<ICollectionItem>& item : m_slots)
    {
        if (item)
            item->Disconnect();
    }
    m_slots.clear();
    if (m_ownsContext)
        delete m_context;
}

void CSkinUICollectionItemFactory::AddCustomWidgetParser(const char* name, ICustomWidgetParser* parser)
{
    if (name != nullptr && parser != nullptr)
        m_customParsers.emplace_back(name, parser);
}

void CSkinUICollectionItemFactory::BeginChanges()
{
    if (m_changing || m_origin.layoutCell == nullptr)
        return;
    m_changing = true;
    m_origin.layoutCell->BeginLayoutChange();
}

void CSkinUICollectionItemFactory::EndChanges(bool refresh)
{
    if (!m_changing)
        return;
    m_changing = false;
    // The layout always resumes: without refresh the items are still placed,
    // the container is just not repainted as a whole. The items' builds left
    // the container's layout to this point, as each build would have laid it
    // out on its own.
    m_origin.layoutCell->EndLayoutChange();
    // The items made meanwhile join a live container's layout.
    if (m_origin.layoutCell->GetAutoLayout())
        m_origin.layoutCell->SetAutoLayout(true, false);
    m_origin.layoutCell->UpdateLayout();
    if (!refresh)
        return;
    if (m_origin.widget.lightContainer != nullptr)
        m_origin.widget.lightContainer->Invalidate();
    else if (m_origin.widget.nativeWidget != nullptr)
        m_origin.widget.nativeWidget->Invalidate();
}

void CSkinUICollectionItemFactory::Grow(int delta)
{
    if (delta >= 1)
        m_slots.resize(m_slots.size() + static_cast<std::size_t>(delta));
}

void CSkinUICollectionItemFactory::Shrink(int delta)
{
    if (delta >= 0)
        return;
    const std::size_t removed = std::min(m_slots.size(), static_cast<std::size_t>(-static_cast<long long>(delta)));
    m_slots.resize(m_slots.size() - removed);
    if (m_slots.size() < m_itemStarts.size())
    {
        m_state = m_itemStarts[m_slots.size()];
        m_itemStarts.resize(m_slots.size());
    }
}

bool CSkinUICollectionItemFactory::CreateItem(int index, const char* name,
                                              const Core::IConstNamedAttributes& parameters)
{
    return Build(index, name, parameters, false);
}

bool CSkinUICollectionItemFactory::CreatePrototype(int index, const char* name,
                                                   const Core::IConstNamedAttributes& parameters)
{
    return Build(index, name, parameters, true);
}

ICollectionItem* CSkinUICollectionItemFactory::DetachItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_slots[static_cast<std::size_t>(index)].release();
}

ICollectionItem* CSkinUICollectionItemFactory::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_slots[static_cast<std::size_t>(index)].get();
}

bool CSkinUICollectionItemFactory::Build(int index, const char* name,
                                         const Core::IConstNamedAttributes& parameters, bool prototype)
{
    if (index < 0 || index >= GetCount())
        return false;
    auto item = std::make_unique<CSkinUICollectionItem>(m_skinUI, name);
    if (!prototype)
    {
        if (m_itemStarts.size() <= static_cast<std::size_t>(index))
            m_itemStarts.resize(static_cast<std::size_t>(index) + 1);
        m_itemStarts[static_cast<std::size_t>(index)] = m_state;
    }
    m_log.Clear();
    m_parser.Reset();
    m_parser.ResetHandlers();
    if (m_context != nullptr)
        m_parser.SetContext(*m_context);

    bool built = false;
    {
        CSkinUIElementsHandler handler(&m_log, m_parser, item->GetSkinData(), m_resourceProvider, &m_skinUI);
        for (const auto& [element, parser] : m_customParsers)
            handler.AddCustomWidgetParser(element.c_str(), parser, false);
        handler.RegisterBuildHandlers();
        m_actionFactories.RegisterActionFactoriesWith(handler.GetModelFactory());
        handler.SetRootState(m_state);
        // The item's end shows or hides the cell in which the element stands:
        // it keeps the state that cell has, as a sub-skin does.
        handler.SetRootShown(m_state.layoutCell != nullptr && m_state.layoutCell->GetDisplay());
        // Between BeginChanges and EndChanges the container is laid out once, at the end.
        handler.SetRootLayoutNow(!m_changing);
        CSkinModelFactory& factory = handler.GetModelFactory();
        // The item's native widgets and windows queue their openings in the
        // item's own list, which Finish links into the enclosing list: the
        // item opens with its parent (or at once when the parent is open) and
        // leaves that list with the item, taking no command along that
        // still points at its widgets.
        CWidgetOpenList& openList = item->GetSkinData().GetWidgetOpenList();
        if (!handler.IsModelOnly())
        {
            openList.SetArmed(false);
            handler.PushOpenList(&openList);
        }
        const Core::CNamedAttributes none;
        const bool begun = factory.BeginModel(none, prototype);
        if (m_content)
            m_parser.ReplayRecordedContent("COLLECTION", *m_content, parameters);
        built = factory.BuildModel() && begun;
        built = handler.Finish() && built;
        // The next item follows this one; the prototype goes before any item
        // is made, so the items start where the element stood, not after
        // widgets and cells that will no longer exist.
        if (!prototype)
            handler.GetStateAfterBuild(m_state);
        handler.Reset();
    }
    // The handlers were bound to the handler that just went.
    m_parser.ResetHandlers();
    m_slots[static_cast<std::size_t>(index)] = std::move(item);
    ForwardItemProblems(m_log, m_skinUI.GetSkinModel(), name);
    // Errors always, and the prototype's warnings too (the script model is
    // compiled against it), are worth a report of their own.
    if (m_log.GetLevelCount(0) > 0 || (prototype && m_log.GetLevelCount(1) > 0))
        m_skinUI.ReportProblems();
    return built && m_log.GetLevelCount(0) == 0;
}

} // namespace Orvel::AppEngine
