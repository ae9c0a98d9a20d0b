#include "skin/factory/ModelCollectionItems.h"

#include <string>
#include <vector>

#include "serialization/AppObjectsDictionary.h"
#include "skin/TemplateParser.h"
#include "skin/factory/SkinModelFactory.h"

namespace Orvel::AppEngine
{

// Items ----------------------------------------------------------------------------------

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& parent, const char* name)
    : m_parent(parent), m_invoker(parent.GetThreadInvoker()),
      m_model(parent.GetTimerProvider(), &m_invoker, parent.GetCustomPropertyInitFactory(), nullptr)
{
    m_model.SetName(name);
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
    Disconnect();
    m_model.Clear();
}

Runtime::IDynamicObject* CSkinModelCollectionItem::GetObject(const char* name)
{
    const std::string id = std::string(m_model.GetName()) + "." + (name != nullptr ? name : "");
    return m_model.GetObjects()->GetObject(id.c_str());
}

void CSkinModelCollectionItem::Disconnect()
{
    if (m_disconnected)
        return;
    m_disconnected = true;
    m_invoker.SetEnabled(false);
    m_invoker.CancelAll();
    RemoveItemObjects(m_model, m_parent);
    // Only let go here: the objects of other items may still be bound to
    // this item's objects until they are disconnected in turn, so nothing is
    // deleted before the item itself.
    m_model.Disconnect();
}

// The factory ----------------------------------------------------------------------------

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel& parent,
                                                                 Skin::IParsedTemplate* content,
                                                                 Skin::CSkinParserContext* context)
    : m_parent(parent), m_content(content), m_context(context)
{
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
    // Every item lets go of the others before any of them is deleted.
    for (const std::unique_ptr<ICollectionItem>& item : m_slots)
    {
        if (item)
            item->Disconnect();
    }
    m_slots.clear();
}

void CSkinModelCollectionItemFactory::Grow(int delta)
{
    if (delta >= 1)
        m_slots.resize(m_slots.size() + static_cast<std::size_t>(delta));
}

void CSkinModelCollectionItemFactory::Shrink(int delta)
{
    if (delta >= 0)
        return;
    const std::size_t removed =
        std::min(m_slots.size(), static_cast<std::size_t>(-static_cast<long long>(delta)));
    m_slots.resize(m_slots.size() - removed);
}

bool CSkinModelCollectionItemFactory::CreateItem(int index, const char* name,
                                                 const Core::IConstNamedAttributes& parameters)
{
    return Build(index, name, parameters, false);
}

bool CSkinModelCollectionItemFactory::CreatePrototype(int index, const char* name,
                                                      const Core::IConstNamedAttributes& parameters)
{
    return Build(index, name, parameters, true);
}

ICollectionItem* CSkinModelCollectionItemFactory::DetachItem(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_slots[static_cast<std::size_t>(index)].release();
}

ICollectionItem* CSkinModelCollectionItemFactory::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_slots[static_cast<std::size_t>(index)].get();
}

bool CSkinModelCollectionItemFactory::Build(int index, const char* name,
                                            const Core::IConstNamedAttributes& parameters, bool prototype)
{
    if (index < 0 || index >= GetCount())
        return false;
    auto item = std::make_unique<CSkinModelCollectionItem>(m_parent, name);
    m_log.Clear();
    m_parser.Reset();
    m_parser.ResetHandlers();
    if (m_context)
        m_parser.SetContext(*m_context);

    bool built = false;
    {
        CSkinModelFactory factory(&m_log, m_parser, item->GetModel(), &m_parent);
        m_actionFactories.RegisterActionFactoriesWith(factory);
        const Core::CNamedAttributes none;
        const bool begun = factory.BeginModel(none, prototype);
        if (m_content)
            m_parser.ReplayRecordedContent("COLLECTION", *m_content, parameters);
        built = factory.BuildModel() && begun;
    }
    // The handlers were bound to the factory that just went.
    m_parser.ResetHandlers();
    m_slots[static_cast<std::size_t>(index)] = std::move(item);
    ForwardProblems(name);
    return built && m_log.GetLevelCount(0) == 0;
}

void CSkinModelCollectionItemFactory::ForwardProblems(const char* name) const
{
    ForwardItemProblems(m_log, m_parent, name);
}

// Shared with the items of the user interface ---------------------------------------------

void RemoveItemObjects(ISkinModel& item, ISkinModel& parent)
{
    // The names first: removing from the parent must not walk a dictionary
    // that changes.
    std::vector<std::string> ids;
    {
        const std::unique_ptr<Core::IConstValueIterator<const char*>> names(item.GetObjects()->CreateNamesIterator());
        if (names)
        {
            for (names->First(); !names->IsEnd(); names->Next())
                ids.emplace_back(names->GetCurrent());
        }
    }
    Runtime::IAppObjectsDictionary& parentObjects = *parent.GetObjects();
    for (const std::string& id : ids)
    {
        // Only the parent's entry for this item's object: an identifier the
        // parent already had before the item (a duplicate the item's
        // registration refused) stays.
        if (parentObjects.GetObject(id.c_str()) == item.GetObjects()->GetObject(id.c_str()))
            parent.RemoveObject(id.c_str());
    }
}

void ForwardItemProblems(const CoreUtilities::CMemMessageLog& itemLog, ISkinModel& parent, const char* name)
{
    // An item's errors and warnings would otherwise stay in the memory log,
    // unseen by whoever reads the model's log.
    Core::IMessageLog* log = parent.GetObjects()->GetMessageLog();
    if (log == nullptr)
        return;
    for (int index = 0; index < itemLog.GetCount(); ++index)
    {
        const int level = itemLog.GetLevel(index);
        if (level > 1)
            continue;
        const std::string text = std::string(name != nullptr ? name : "") + ": " + itemLog.GetText(index);
        log->LogMessage(level, text.c_str(), 0);
    }
}

} // namespace Orvel::AppEngine
