// COLLECTION and FOREACH of a MODEL section. Both record their content. The
// pre-parse pass replays it with a placeholder item ("<id>[]") so that the
// identifiers the items will use are required; the parse pass makes the
// collection, its "<id>.count" parameter when something names it, and, at the
// element's end, the item factory that builds each item from the recording.

#include <climits>
#include <memory>
#include <string>

#include "core/MessageLog.h"
#include "datamodel/capture/wrappers/CaptureValueWrapper.h"
#include "datamodel/description/ParamInfo.h"
#include "datamodel/proxies/MTSharedMetadata.h"
#include "skin/SkinAttributes.h"
#include "skin/SkinParser.h"
#include "skin/TemplateParser.h"
#include "skin/factory/ConnectCommands.h"
#include "skin/factory/LinkElements.h"
#include "skin/factory/ModelCollectionItems.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"
#include "skin/factory/FactoryWrapperInstances.h"

namespace Orvel::AppEngine
{

namespace Obj = DataModel::Objects;

namespace
{

using CCountParam =
    DataModel::TCaptureValueWrapper<CSkinCollection, Obj::IConstParamInfo, Obj::CParamInfo, int, int>;
using CConstCountParam =
    DataModel::TConstCaptureValueWrapper<CForEachSkinCollection, Obj::IConstParamInfo, Obj::CParamInfo, int>;

constexpr int kIntegerType = 1;
constexpr int kBooleanType = 0;

// The count-changed event of a collection as a plain event, for the count
// parameter's listeners. Lets go of the collection on Disconnect, which the
// model calls before it deletes anything.
class CCountChangedEvent : public virtual Core::IDisconnect
{
public:
    explicit CCountChangedEvent(const IConstCollection& collection) : m_collection(&collection)
    {
        // Registered in the constructor body, when the event and the listener, which are declared
        // after m_collection, are already built.
        collection.GetCountChangedEvent().AddListener(&m_listener);
    }
    CCountChangedEvent(const CCountChangedEvent&) = delete;
    CCountChangedEvent& operator=(const CCountChangedEvent&) = delete;
    ~CCountChangedEvent() override { Disconnect(); }

    Core::IEventProvider* GetEvent() { return &m_event; }
    void Disconnect() override
    {
        // The model's call and the destructor both come here; the null pointer makes the second
        // call do nothing, so a collection that is already gone is not touched.
        if (m_collection == nullptr)
            return;
        Core::TIArgCommand<int>* listener = &m_listener;
        m_collection->GetCountChangedEvent().RemoveListener(listener, false);
        m_collection = nullptr;
    }

private:
    // The new count is not passed on: a listener that needs it reads it from the parameter, whose
    // getter asks the collection.
    void OnCountChanged(int) { m_event.Notify(); }

    const IConstCollection* m_collection;
    Core::CEventProvider m_event;
    Core::TArgCommand<CCountChangedEvent, int> m_listener{this, &CCountChangedEvent::OnCountChanged};
};

// The two define names of an item: "item_id" and "item_index", or the item
// name followed by "_id" and "_index".
struct SItemDefines
{
    // With item_name "osc" the names are "osc_id" and "osc_index". Both passes must agree on this
    // name, because the recorded content refers to the defines by it.
    explicit SItemDefines(const Core::IConstNamedAttributes* attributes)
    {
        const char* name = attributes != nullptr ? attributes->GetValue("item_name") : nullptr;
        const std::string base = name != nullptr ? name : "item";
        id = base + "_id";
        index = base + "_index";
    }
    std::string id;
    std::string index;
};

// Chooses what an item's parser context takes over from the surrounding one: the file path always,
// variables unless import_variables reads as false, defines and templates only on request.
int ImportFlags(const Core::IConstNamedAttributes& attributes)
{
    int flags = Skin::CSkinParser::kCopyFilePath;
    if (!Skin::IsValueFalse(attributes, "import_variables"))
        flags |= Skin::CSkinParser::kCopyVariables;
    if (Skin::GetBoolAttribute(attributes, "import_defines"))
        flags |= Skin::CSkinParser::kCopyDefinitions;
    if (Skin::GetBoolAttribute(attributes, "import_templates"))
        flags |= Skin::CSkinParser::kCopyTemplates;
    return flags;
}

// The one place that forms the count's identifier, so that the name required in the pre-parse pass
// is the name looked up in the parse pass: "mods" gives "mods.count". A null id gives ".count".
std::string CountId(const char* id)
{
    return std::string(id != nullptr ? id : "") + ".count";
}

// Keeps whatever user data the description has and adds the item that makes
// the count restored before the objects of the items it creates.
void AddPersistencePriority(Obj::CParamInfo& info)
{
    Obj::CMTSharedMetadata metadata;
    // Existing user data is merged in first because SetUserData below puts this metadata in its
    // place; without the merge the earlier entries would be lost.
    if (const Runtime::IClonableNamedObjectsFactory* existing = info.GetUserData())
        metadata.AddNamedObjectsFactory(*existing);
    const Obj::CParamInfo priority(kBooleanType, 0.0, 1.0, 1.0, "Priority", "", "",
                                   new Obj::CEnumToText("Off;On", 0, false));
    metadata.AddParam("persistence_priority", priority);
    info.SetUserData(&metadata);
}

// Sets the collection's count when the build reaches the collections' counts.
class CCountSetter : public virtual Core::ICommand
{
public:
    CCountSetter(CSkinCollection* collection, int count) : m_collection(collection), m_count(count) {}
    // The collection is not owned and must still exist when the build runs this command. The count
    // was already brought into range by BeginCollection.
    void Execute() override { m_collection->SetCount(m_count); }

private:
    CSkinCollection* const m_collection;
    const int m_count;
};

} // namespace

// Pre-parse pass -----------------------------------------------------------------------------

bool CSkinModelFactory::PreBeginCollection(const Core::IConstNamedAttributes& attributes)
{
    // The attributes go in with the recording because PreEndCollection needs them again and gets
    // them back from StopRecording.
    m_parser.StartRecording(attributes);
    const char* id = attributes.GetValue("id");
    const bool exposed = Skin::GetBoolAttribute(attributes, "exposed");
    // An exposed or persistent count needs its parameter even when nothing in the skin names it.
    // Requiring the name here is what lets IsRequired in BeginCollection create it.
    if (id != nullptr && id[0] != '\0' && (exposed || Skin::GetBoolAttribute(attributes, "persistent")))
    {
        const std::string count = CountId(id);
        m_requiredObjects->AddName(count.c_str());
        if (exposed)
            m_exposedObjects->AddName(count.c_str());
    }
    return true;
}

bool CSkinModelFactory::PreEndCollection()
{
    std::unique_ptr<Core::CNamedAttributes> kept;
    const std::unique_ptr<Skin::IParsedTemplate> content(m_parser.StopRecording(&kept));
    if (!content)
        return true;
    // Serves when no attributes came back, so that the reads below fall to their defaults. It must
    // live as long as the reference that may point to it.
    const Core::CNamedAttributes none;
    const Core::IConstNamedAttributes& element = kept ? *kept : none;
    const SItemDefines names(&element);
    // An id of "mods" gives "mods[]", a name shared by all items, as no real item exists in this
    // pass.
    const std::string placeholder =
        std::string(element.GetValue("id") != nullptr ? element.GetValue("id") : "") + "[]";
    // The default of -1 makes a missing max_count look like a negative one. Either way
    // preprocess_all is then ignored with a log entry, and the single replay with index 0 remains.
    const int maxCount = Skin::GetIntAttribute(element, "max_count", -1);
    const bool all = Skin::IsValueEqual(element, "preprocess_all", "true");
    if (all && maxCount < 0)
    {
        const std::string text = std::string(m_parser.GetMessagePrefix()) +
                                 ": static requires valid finite max_count value. directive ignored";
        Log(1, text.c_str());
    }

    Core::CNamedAttributes defines;
    defines.SetValue(names.id.c_str(), placeholder.c_str());
    defines.SetValue(names.index.c_str(), "0");
    // Each replay counts against the parse's element budget, which ends a
    // huge "max_count" too.
    bool replayed = m_parser.ReplayRecordedContent("COLLECTION", *content, defines);
    // With preprocess_all and max_count 3 the content is replayed with index 0, 1 and 2, so that
    // identifiers formed from the index become required too. The id define stays the placeholder
    // throughout, and the first replay that fails ends the loop.
    for (int index = 0; all && replayed && index < maxCount; ++index)
    {
        defines.SetValue(names.index.c_str(), std::to_string(index).c_str());
        replayed = m_parser.ReplayRecordedContent("COLLECTION", *content, defines);
    }
    return true;
}

bool CSkinModelFactory::PreEndForEach()
{
    std::unique_ptr<Core::CNamedAttributes> kept;
    const std::unique_ptr<Skin::IParsedTemplate> content(m_parser.StopRecording(&kept));
    if (!content)
        return true;
    const Core::CNamedAttributes none;
    const Core::IConstNamedAttributes& element = kept ? *kept : none;
    const SItemDefines names(&element);
    const char* id = element.GetValue("id");
    const std::string placeholder = std::string(id != nullptr ? id : "") + "[]";

    Core::CNamedAttributes defines;
    defines.SetValue(names.id.c_str(), placeholder.c_str());
    defines.SetValue(names.index.c_str(), "0");
    if (const char* sources = element.GetValue("collection_id"))
    {
        // Each source gets a define of its own, so the content can name the matching item of every
        // source: "mods" in the list with the default item name sets "mods_item_id" to "mods[]".
        for (const std::string& source : SplitIdentifierList(sources))
            defines.SetValue((source + "_" + names.id).c_str(), (source + "[]").c_str());
    }
    // One replay is enough here: this element reads no preprocess_all, and index 0 serves for
    // every item.
    m_parser.ReplayRecordedContent("FOREACH", *content, defines);
    return true;
}

// Parse pass ---------------------------------------------------------------------------------

bool CSkinModelFactory::BeginCollection(const Core::IConstNamedAttributes& attributes)
{
    // Recording starts before the id is tested, so it is already on when this returns false. No
    // attributes are handed over, since they are all read here.
    m_parser.StartRecording();
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
    {
        Log(0, "Cannot create collection, id field is empty.");
        return false;
    }
    // Kept in a member because the attributes are no longer at hand in EndCollectionElement, which
    // copies the parser context with these flags.
    m_importFlags = ImportFlags(attributes);
    auto* collection = new CSkinCollection(id);
    // At most one of the two pending pointers is set; the end of the element uses it to find the
    // collection that gets the item factory.
    m_pendingCollection = collection;
    m_pendingForEach = nullptr;
    if (const char* itemName = attributes.GetValue("item_name"))
        collection->SetItemName(itemName);
    // Owned by the model from here on, even when the identifier is taken.
    m_model.AddObject(id, static_cast<ICollection*>(collection), nullptr, 1);
    ApplyDeclarationAttributes(attributes);

    const std::string countId = CountId(id);
    const bool exposed = Skin::GetBoolAttribute(attributes, "exposed");
    // After a pre-parse pass the name is already listed by PreBeginCollection, so it is added here
    // only when that pass did not run.
    if (!m_preParsed && exposed)
        m_exposedObjects->AddName(countId.c_str());

    const int minimum = Skin::GetIntAttribute(attributes, "min_count", 0);
    const int maximum = Skin::GetIntAttribute(attributes, "max_count", INT_MAX);
    collection->SetCountRange(minimum, maximum);
    int count = Skin::GetIntAttribute(attributes, "count", 0);
    // With min_count 2 and max_count 8 a missing count becomes 2 and a count of 20 becomes 8. The
    // maximum is applied last, so it wins over a larger minimum: 10 and 4 give 4. The fixed limit
    // below comes after both and can lower the count beneath min_count.
    if (count < minimum)
        count = minimum;
    if (count > maximum)
        count = maximum;
    if (count > kMaxSkinCollectionCount)
    {
        Log(1, ("Collection '" + std::string(id) + "': count " + std::to_string(count) + " lowered to " +
                std::to_string(kMaxSkinCollectionCount) + ", the largest item count.")
                   .c_str());
        count = kMaxSkinCollectionCount;
    }

    bool result = true;
    if (IsRequired(countId.c_str()))
    {
        // The default is the count after all limits, so the parameter's description agrees with
        // the number that CCountSetter will set.
        Obj::CParamInfo info(kIntegerType, minimum, maximum, count, countId.c_str());
        const bool described = ReadRangeAttributes(info, attributes, "count");
        AddPersistencePriority(info);
        // Set again because ReadRangeAttributes had the description to write to; a count must stay
        // an integer whatever the attributes say.
        info.SetType(kIntegerType);
        // The format drops the decimals, so a value of 3.0 is shown as "3".
        info.SetValueToText(new Obj::CParamValueToText("%.0f", false, "{value}"), true);

        // The collection's event carries an int while the parameter takes a plain event, so the
        // adapter stands between them. The parameter keeps using the event inside it, and the
        // model holds the adapter as a connection so that it is unhooked before the collection
        // goes.
        auto* changed = new CCountChangedEvent(*collection);
        m_model.AddConnection(changed, 1);
        auto* param = new CCountParam(collection, &Core::IConstCount::GetCount, &CSkinCollection::SetCount,
                                      changed->GetEvent());
        param->GetWritableInfo().CopyFrom(info);
        const bool added =
            m_model.AddObject(countId.c_str(), static_cast<Obj::ICaptureParam*>(param), m_requiredObjects, 1);
        // The collection gets the parameter's own copy of the description, not the local one,
        // which ends with this block. A refused parameter is not referred to at all.
        if (described && added)
            collection->SetCountInfo(&param->GetInfo());
        result = described && added;
    }
    // Reached even when the count parameter failed: the collection is still compiled and filled,
    // and the failure is told through the result alone.
    AddCollectionToCompile(collection);
    // The count cannot be set yet, because the item factory that builds the items arrives only in
    // EndCollectionElement. The command waits until the build runs it.
    AddCountSetter(new CCountSetter(collection, count));
    return result;
}

// Shared end of both elements: takes the recorded content and hands it, with a copy of the parser
// context, to an item factory for the pending collection. A non-empty maker supplies that factory
// itself; otherwise a CSkinModelCollectionItemFactory is made.
bool CSkinModelFactory::EndCollectionElement(bool forEach, const ItemFactoryMaker& make)
{
    std::unique_ptr<Skin::IParsedTemplate> content(m_parser.StopRecording(nullptr));
    if (!content)
        return true;
    CSkinCollectionBase* pending = forEach ? static_cast<CSkinCollectionBase*>(m_pendingForEach)
                                           : static_cast<CSkinCollectionBase*>(m_pendingCollection);
    // No collection is pending when the begin method gave up before making one; the recorded
    // content is then dropped with its unique_ptr.
    if (pending == nullptr)
        return true;
    // Cleared before the factory is made, so that a later element that fails to begin cannot
    // replace the factory of this collection.
    if (forEach)
        m_pendingForEach = nullptr;
    else
        m_pendingCollection = nullptr;
    if (make)
    {
        pending->SetItemFactory(make(content.release(), m_parser.CopyContext(m_importFlags)));
        return true;
    }
    auto* factory = new CSkinModelCollectionItemFactory(GetHostModel(), content.release(),
                                                        m_parser.CopyContext(m_importFlags));
    // The items are built after this parse step, so the factory gets owned clones and does not
    // depend on this registry's lifetime. A factory from the maker above does not get them here.
    factory->GetCustomActionFactories().CopyRegistryEntries(m_customActionFactories);
    pending->SetItemFactory(factory);
    return true;
}

bool CSkinModelFactory::EndCollection()
{
    return EndCollectionElement(false);
}

bool CSkinModelFactory::EndForEach()
{
    // Passes no maker, so FOREACH items are built by the same kind of factory as COLLECTION items.
    return EndCollectionElement(true);
}

bool CSkinModelFactory::BeginForEach(const Core::IConstNamedAttributes& attributes)
{
    m_parser.StartRecording();
    const char* sources = attributes.GetValue("collection_id");
    if (sources == nullptr)
    {
        Log(0, "Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    m_importFlags = ImportFlags(attributes);
    const char* id = attributes.GetValue("id");
    auto* collection = new CForEachSkinCollection(id);
    m_pendingForEach = collection;
    m_pendingCollection = nullptr;
    if (const char* itemName = attributes.GetValue("item_name"))
        collection->SetItemName(itemName);
    // The id is optional here, unlike in BeginCollection, since a FOREACH can work without
    // anything referring to it by name.
    if (id != nullptr && id[0] != '\0')
        m_model.AddObject(id, static_cast<IConstCollection*>(collection), nullptr, 1);
    else
    {
        // Held without identifier, and let go of its sources with the
        // model's other connections, before any of them goes.
        AdoptOwned(m_model, collection);
        m_model.AddConnection(collection, 0);
    }

    const std::string countId = CountId(id);
    if (Skin::GetBoolAttribute(attributes, "exposed"))
        m_exposedObjects->AddName(countId.c_str());

    bool result = true;
    if (IsRequired(countId.c_str()))
    {
        // The count follows from the sources, so the parameter is read-only: it has a getter but
        // no setter, starts at the collection's present count and gets no persistence priority.
        const Obj::CParamInfo info(kIntegerType, 0.0, INT_MAX, collection->GetCount(), countId.c_str());
        auto* changed = new CCountChangedEvent(*collection);
        m_model.AddConnection(changed, 1);
        auto* param = new CConstCountParam(collection, &Core::IConstCount::GetCount, changed->GetEvent());
        param->GetWritableInfo().CopyFrom(info);
        result = m_model.AddObject(countId.c_str(), static_cast<Obj::IConstCaptureParam*>(param),
                                   m_requiredObjects, 1);
    }
    for (const std::string& source : SplitIdentifierList(sources))
    {
        // Sources are looked up by identifier in a later link step, not now, so a FOREACH may
        // stand before the collections it names. Each listed source gets its own command, added in
        // list order.
        AddPreLinkCommand(new TConnectByRefWithIdCommand<CForEachSkinCollection, IConstCollection>(
            GetLookupDictionary(), collection, &CForEachSkinCollection::AddSource, source.c_str()));
    }
    // No CCountSetter is added, as nothing but the sources decides how many items there are.
    AddCollectionToCompile(collection);
    return result;
}

} // namespace Orvel::AppEngine
