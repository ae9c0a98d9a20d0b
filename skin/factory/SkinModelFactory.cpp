/*
 * Holds the state that one model build draws on and the process-wide registrations that feed it.
 * Construction picks the host model, takes the parser's defines, adds the built-in ones, makes the
 * registered action factories and binds the parse handlers. Element handlers then record
 * identifiers in the host's sets and queue commands, which the build stages run later. With a
 * parent model, the lookups, the identifier sets and the script engine are the parent's. Reset
 * empties most queues between loads, and the destructor clears the rest.
 */
#include "skin/factory/SkinModelFactory.h"

#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "core/strings/CharString.h"
#include "core/strings/FieldTokenizer.h"
#include "core/objects/MessageLog.h"
#include "skin/SkinParser.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

// Process-wide hooks -----------------------------------------------------------------

namespace
{

// Atomic because it is set and read from any thread without a lock. The pointer is not owned.
std::atomic<IAppScriptEngineFactory*> g_applicationScriptEngineFactory{nullptr};

// `key` is the address of the registering object and serves only to find the entry again when that
// object goes.
struct SModelActionType
{
    const CModelActionFactoryType* key;
    const char* name;
    CModelActionFactoryType::Maker make;
};

// The registered types in registration order, under their lock. Reached
// through functions so that types registered during static initialisation
// of other sources find them constructed.
std::mutex& ModelActionTypesLock()
{
    // Built on the first call, which the language makes safe when several threads arrive at once.
    static std::mutex lock;
    return lock;
}

std::vector<SModelActionType>& ModelActionTypes()
{
    // The constructor of CModelActionFactoryType calls this function, so the vector is complete
    // before any such static object is, and is destroyed after it. Their destructors can therefore
    // still erase from it.
    static std::vector<SModelActionType> types;
    return types;
}

} // namespace

IAppScriptEngineFactory* SetApplicationScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    // Storing the new factory and reading the old one is a single step, so two threads that set it
    // at once cannot both be given the same previous factory.
    return g_applicationScriptEngineFactory.exchange(factory);
}

IAppScriptEngineFactory* GetApplicationScriptEngineFactory()
{
    return g_applicationScriptEngineFactory.load();
}

CModelActionFactoryType::CModelActionFactoryType(const char* typeName, Maker make)
{
    const std::lock_guard<std::mutex> guard(ModelActionTypesLock());
    ModelActionTypes().push_back({this, typeName, make});
}

CModelActionFactoryType::~CModelActionFactoryType()
{
    const std::lock_guard<std::mutex> guard(ModelActionTypesLock());
    std::vector<SModelActionType>& types = ModelActionTypes();
    // Matched by object and not by name, so two registrations under one name are removed
    // independently. The others keep their order.
    std::erase_if(types, [this](const SModelActionType& type) { return type.key == this; });
}

// Construction -------------------------------------------------------------------------

CSkinModelFactory::CSkinModelFactory(Core::IMessageLog* log, Skin::CSkinParser& parser, ISkinModel& model,
                                     ISkinModel* parentModel)
    : m_log(log), m_parser(parser), m_model(model)
{
    // Must come first: it fills the lookup and identifier set pointers, which stay null until
    // then.
    SetParentModel(parentModel);
    // Only a top-level factory installs the application's script engines. With a parent, engine
    // requests go to the parent model instead.
    if (parentModel == nullptr)
    {
        if (IAppScriptEngineFactory* scripts = GetApplicationScriptEngineFactory())
            m_model.SetScriptEngineFactory(scripts);
    }
    ImportParserDefines();
    // Set after the import, so the built-in values are written over the parser's defines and not
    // under them.
    AddBuiltInDefines();
    RegisterModelActionFactories();
    RegisterParseHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    Reset();
    // Reset leaves the post-build commands queued, so they have to be deleted here.
    ClearOwnedCommandList(m_postBuildCommands);
}

void CSkinModelFactory::AddBuiltInDefines()
{
    // The largest finite double written out in full: 309 digits, then the six
    // decimals that "%f" gives, independent of the locale.
    std::string largest(static_cast<std::size_t>(2.0 * std::log10(DBL_MAX) + 10.0), '\0');
    // The buffer is ample: DBL_MAX is about 1.8e308, so its size is 2 * 308.25 + 10, cut to 626
    // characters, while 309 digits, the point and six decimals take 316.
    const auto written =
        std::to_chars(largest.data(), largest.data() + largest.size(), DBL_MAX, std::chars_format::fixed, 6);
    // Cuts off the unused zero characters after the last digit written.
    largest.resize(static_cast<std::size_t>(written.ptr - largest.data()));
    m_defines.SetValue("_PARAM_MAX_", largest.c_str());

    // The largest integer below which every integer is a double.
    char integer[24] = {};
    // Writes 9007199254740992, 16 digits. to_chars adds no terminator; the zeroed array and the
    // byte held back supply it.
    std::to_chars(integer, integer + sizeof(integer) - 1, std::uint64_t{1} << 53);
    m_defines.SetValue("_PARAM_MAX_INT_", integer);

    m_defines.SetValue("_OVML_VERSION_", "2.7.4");
}

void CSkinModelFactory::RegisterModelActionFactories()
{
    // The list is copied under the lock and the makers run after it is released. A maker that
    // registers a type itself would otherwise lock the same non-recursive mutex again.
    std::vector<SModelActionType> types;
    {
        const std::lock_guard<std::mutex> guard(ModelActionTypesLock());
        types = ModelActionTypes();
    }
    for (const SModelActionType& type : types)
    {
        ICustomActionFactory* factory = type.make();
        if (factory != nullptr)
            factory->SetMessageLog(m_log);
        // Passed as owned, so the registry deletes the instance made for this factory.
        m_builtInActionFactories.Insert(type.name, factory, true, this);
    }
}

IAppScriptEngineFactory* CSkinModelFactory::SetScriptEngineFactory(IAppScriptEngineFactory* factory)
{
    return GetHostModel().SetScriptEngineFactory(factory);
}

void CSkinModelFactory::SetParentModel(ISkinModel* parentModel)
{
    // Assigned before GetHostModel is called, as that reads it. The three pointers below must come
    // from one and the same host, or objects would be required in one model and looked up in
    // another.
    m_parentModel = parentModel;
    ISkinModel& host = GetHostModel();
    m_lookupDictionary = host.GetObjects();
    m_requiredObjects = host.GetRequiredObjects();
    m_exposedObjects = host.GetExposedNames();
}

// Action factories ---------------------------------------------------------------------

bool CSkinModelFactory::RegisterActionFactory(const char* typeName, ICustomActionFactory* factory, bool owned)
{
    // A kind registered as keeping its name stays: the host cannot replace it.
    if (typeName != nullptr && m_keptActionTypes.contains(typeName))
    {
        // An owned factory was handed over with the call, so a refusal has to delete it; the
        // caller must not use it afterwards.
        if (owned)
            delete factory;
        return false;
    }
    if (factory != nullptr)
        factory->SetMessageLog(m_log);
    return m_customActionFactories.Insert(typeName, factory, owned, this);
}

bool CSkinModelFactory::RegisterBuiltInActionFactory(const char* typeName, ICustomActionFactory* factory,
                                                     bool owned, bool keepsName)
{
    if (factory != nullptr)
        factory->SetMessageLog(m_log);
    const bool inserted = m_builtInActionFactories.Insert(typeName, factory, owned, this);
    // The name is locked only after a successful insertion. The lock affects RegisterActionFactory
    // alone, not further built-in registrations.
    if (inserted && keepsName)
        m_keptActionTypes.insert(typeName);
    return inserted;
}

ICustomActionFactory* CSkinModelFactory::FindActionFactory(const char* typeName) const
{
    // Asked first, so a host's factory hides a built-in one of the same type name.
    if (ICustomActionFactory* custom = m_customActionFactories.Find(typeName))
        return custom;
    return m_builtInActionFactories.Find(typeName);
}

// Defines ----------------------------------------------------------------------------

void CSkinModelFactory::SetDefine(const char* name, const char* value)
{
    m_defines.SetValue(name, value);
}

void CSkinModelFactory::ImportParserDefines()
{
    m_defines.CopyAttributes(m_parser.GetContext().variables);
}

void CSkinModelFactory::ApplyDefinesToParser()
{
    const std::unique_ptr<Core::IConstValueIterator<const char*>> names(m_defines.CreateNamesIterator());
    const std::unique_ptr<Core::IConstValueIterator<const char*>> values(m_defines.CreateValuesIterator());
    if (!names || !values)
        return;
    // Names and values come from two iterators advanced in step, which pairs them by position. If
    // either could not be made, nothing is handed over.
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        m_parser.SetDefine(names->GetCurrent(), values->GetCurrent());
}

// Identifiers ------------------------------------------------------------------------

void CSkinModelFactory::AddIdentifiers(const char* identifiers, ISkinModelExposure* set)
{
    if (identifiers == nullptr)
        return;
    // Without a set the names go to the required objects, which belong to the parent model when
    // there is one.
    ISkinModelExposure& target = set != nullptr ? *set : *m_requiredObjects;
    const Core::TDynamicVector<char> text(identifiers);
    Core::CStringTokenizer fields;
    Core::StringTokenizerInit(fields, text, ';');
    for (Core::StringTokenizerStart(fields); !fields.done; Core::StringTokenizerNext(fields))
        target.AddName(fields.current.GetString());
}

const char* CSkinModelFactory::RegisterReferencedId(const Core::IConstNamedAttributes& attributes,
                                                    const char* name)
{
    const char* identifier = attributes.GetValue(name);
    // The text is added as one name and not split: "a;b" becomes the single identifier "a;b",
    // unlike in AddIdentifiers.
    if (identifier != nullptr)
        m_requiredObjects->AddName(identifier);
    return identifier;
}

void CSkinModelFactory::AddPersistentIdentifier(const char* identifier)
{
    m_persistentIdentifiers.AddName(identifier);
}

bool CSkinModelFactory::IsRequired(const char* identifier) const
{
    // Answers from the host's set, so for an item model it is the parent's requirements that
    // decide.
    return m_requiredObjects->IsExposed(identifier);
}

// Deferred work ----------------------------------------------------------------------

void CSkinModelFactory::AddPreLinkCommand(Core::TIReturnCommand<bool>* command)
{
    // Null is dropped here and in the other Add operations, so the queues hold only real entries.
    if (command != nullptr)
        m_preLinkCommands.push_back(command);
}

void CSkinModelFactory::AddCountSetter(Core::ICommand* command)
{
    if (command != nullptr)
        m_countSetters.push_back(command);
}

void CSkinModelFactory::AddLinkCommand(Core::TIReturnCommand<bool>* command)
{
    if (command != nullptr)
        m_linkCommands.push_back(command);
}

void CSkinModelFactory::AddPostBuildCommand(Core::TIReturnCommand<bool>* command)
{
    if (command != nullptr)
        m_postBuildCommands.push_back(command);
}

void CSkinModelFactory::AddCollectionToCompile(CSkinCollectionBase* collection)
{
    // Only the pointer is kept; the collection is not owned, and Reset does not touch this list.
    if (collection != nullptr)
        m_collectionsToCompile.push_back(collection);
}

int CSkinModelFactory::NextInlineScriptNumber(const char* filePath)
{
    // A path seen for the first time gets a zero entry from the map, so the increment answers 1. A
    // null path is counted under the empty text.
    return ++m_inlineScriptCounters[filePath != nullptr ? filePath : ""];
}

// Models -----------------------------------------------------------------------------

IAppScriptEngine* CSkinModelFactory::GetOrCreateScriptEngine()
{
    return GetHostModel().GetScriptEngine();
}

IAppScriptEngine* CSkinModelFactory::GetScriptEngine() const
{
    // Only looks for an existing engine, where GetOrCreateScriptEngine may cause one to be made.
    return GetHostModel().FindScriptEngine();
}

// Prepares for another load: a pre-parse is needed again and inline scripts count from 1. Defines,
// action factories, post-build commands and the model's own identifier sets are kept.
void CSkinModelFactory::Reset()
{
    m_persistentIdentifiers.Clear();
    m_preParsed = false;
    m_inlineScriptCounters.clear();
    ClearOwnedCommandList(m_preLinkCommands);
    ClearOwnedCommandList(m_countSetters);
    ClearOwnedCommandList(m_linkCommands);
}

void CSkinModelFactory::Log(int level, const char* text) const
{
    if (m_log != nullptr)
        m_log->LogMessage(level, text, 0);
}

} // namespace Orvel::AppEngine
