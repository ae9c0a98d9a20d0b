// The staged build that ends a MODEL section: the work that the element
// handlers deferred until every object of the section exists, in a fixed
// order of stages announced on the log. No stage stops the build: a failure
// makes the result false and the next stages still run, so the skin comes up
// as far as its author got it right.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/objects/MessageLog.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/factory/SkinModelFactory.h"
#include "skin/factory/TypedLookup.h"
#include "skin/model/SkinCollection.h"
#include "skin/model/SkinModel.h"

namespace Orvel::AppEngine
{

namespace
{

// Runs and deletes every command of the list, in order, including commands
// that the running ones append; answers whether all succeeded.
bool RunAndClear(std::list<Core::TIReturnCommand<bool>*>& commands)
{
    bool result = true;
    while (!commands.empty())
    {
        const std::unique_ptr<Core::TIReturnCommand<bool>> command(commands.front());
        commands.pop_front();
        result = command->Execute() && result;
    }
    return result;
}

// Calls `visit` with every identifier and object of the dictionary, in its
// order. The entries are taken first, so `visit` may change the dictionary.
void ForEachObject(const Runtime::IConstDynamicObjectsDictionary& objects,
                   const std::function<void(const char*, Runtime::IDynamicObject&)>& visit)
{
    std::vector<std::pair<std::string, Runtime::IDynamicObject*>> entries;
    {
        const std::unique_ptr<Core::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
        const std::unique_ptr<Core::IIterator<Runtime::IDynamicObject>> values(objects.CreateIterator());
        if (!names || !values)
            return;
        for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd();
             names->Next(), values->Next())
            entries.emplace_back(names->GetCurrent(), &values->GetCurrent());
    }
    for (const auto& [id, object] : entries)
        visit(id.c_str(), *object);
}

} // namespace

bool CSkinModelFactory::BuildModel()
{
    const bool topLevel = m_parentModel == nullptr;
    bool result = true;

    if (!topLevel)
        result = RegisterInParent() && result;

    Log(2, "Pre-Linking objects (managing dynamic collections)...");
    result = RunAndClear(m_preLinkCommands) && result;

    if (topLevel || m_buildingItemModel)
        result = CompileCollections(true) && result;

    if (!m_buildingItemModel)
    {
        StoreObjects();
        result = RunScriptStages() && result;
    }

    Log(2, "Setting up collections count...");
    if (!m_buildingItemModel && result)
    {
        for (Core::ICommand* setter : m_countSetters)
            setter->Execute();
    }
    ClearOwnedCommandList(m_countSetters);

    Log(2, "Linking objects...");
    result = RunAndClear(m_linkCommands) && result;

    Log(2, "Executing Post Build Commands");
    result = RunAndClear(m_postBuildCommands) && result;

    RunEndStage();
    return result;
}

void CSkinModelFactory::RunEndStage()
{
    Log(2, "Cleaning...");
    m_persistentIdentifiers.Clear();
    m_preParsed = false;
    m_inlineScriptCounters.clear();
    ClearOwnedCommandList(m_preLinkCommands);
    ClearOwnedCommandList(m_countSetters);
    ClearOwnedCommandList(m_linkCommands);

    if (m_restoreState != nullptr && !m_buildingItemModel)
        m_model.ApplyState(*m_restoreState);
    if (m_enableModelWhenBuilt && !m_buildingItemModel)
        m_model.SetEnabled(true);
}

bool CSkinModelFactory::EndSkinModel()
{
    bool result = true;
    // COLLECTION and FOREACH elements among the widgets come after the last
    // MODEL end: their sources, prototypes and counts are settled here, so
    // their items exist before the skin opens.
    if (!m_preLinkCommands.empty() || !m_collectionsToCompile.empty() || !m_countSetters.empty())
    {
        Log(2, "Pre-Linking objects (managing dynamic collections)...");
        result = RunAndClear(m_preLinkCommands);
        if (m_parentModel == nullptr || m_buildingItemModel)
            result = CompileCollections(false) && result;
        Log(2, "Setting up collections count...");
        if (!m_buildingItemModel && result)
        {
            for (Core::ICommand* setter : m_countSetters)
                setter->Execute();
        }
        ClearOwnedCommandList(m_countSetters);
    }
    // Scripts of widgets (render scripts of canvases) came after the model's
    // build: the engine compiles them now, before anything draws.
    if (IAppScriptEngine* engine = GetScriptEngine(); engine != nullptr && !m_buildingItemModel)
        result = engine->CompileScripts(m_log) && result;
    Log(2, "Linking objects...");
    result = RunAndClear(m_linkCommands) && result;
    Log(2, "Executing Post Build Commands");
    result = RunAndClear(m_postBuildCommands) && result;
    // Objects that widgets published after the last MODEL end (viewpoints,
    // sub-skin data) exist only now: the restore state reaches them here.
    RunEndStage();
    return result;
}

bool CSkinModelFactory::RegisterInParent()
{
    // The parent's bindings may then name the objects of this model.
    Runtime::IAppObjectsDictionary& parentObjects = *m_parentModel->GetObjects();
    bool result = true;
    ForEachObject(*m_model.GetObjects(), [&](const char* id, Runtime::IDynamicObject& object)
                  { result = parentObjects.AddObject(id, &object, 0) && result; });
    return result;
}

bool CSkinModelFactory::CompileCollections(bool scripts)
{
    const bool topLevel = m_parentModel == nullptr;
    bool result = true;

    Log(2, "Pre-Compiling Collections...");
    for (CSkinCollectionBase* collection : m_collectionsToCompile)
        result = collection->Prepare() && result;

    IAppScriptEngine* engine = GetScriptEngine();
    if (scripts && engine != nullptr && topLevel)
    {
        Log(2, "Pre-Compiling Script Model...");
        // What scripts will see: the exposed objects of this model, then those
        // the model exposes already (imported ones), without owning any.
        Runtime::CAppObjectsDictionary visible;
        ISkinModelExposure& exposed = *m_exposedObjects;
        ForEachObject(*m_model.GetObjects(),
                      [&](const char* id, Runtime::IDynamicObject& object)
                      {
                          if (exposed.IsExposed(id))
                              visible.AddObject(id, &object, 0);
                      });
        ForEachObject(*m_model.GetExposedObjects(), [&](const char* id, Runtime::IDynamicObject& object)
                      { visible.AddObject(id, &object, 0); });
        result = engine->PreCompile(visible, m_log) && result;
    }

    if (!m_buildingItemModel)
    {
        // The prototypes served compilation; every item lets go of the others
        // before any prototype is deleted.
        for (CSkinCollectionBase* collection : m_collectionsToCompile)
            collection->DisconnectPrototype();
        for (CSkinCollectionBase* collection : m_collectionsToCompile)
            collection->RemovePrototype();
    }
    m_collectionsToCompile.clear();
    return result;
}

void CSkinModelFactory::StoreObjects()
{
    Log(2, "Storing objects information...");
    ISkinModel& host = GetHostModel();
    ISkinModelExposure& exposed = *m_exposedObjects;
    ForEachObject(*m_model.GetObjects(),
                  [&](const char* id, Runtime::IDynamicObject& object)
                  {
                      if (m_persistentIdentifiers.IsExposed(id))
                          host.AddPersistentObject(id, &object);
                      if (exposed.IsExposed(id))
                          host.AddExposedObject(id, &object);
                  });
}

bool CSkinModelFactory::RunScriptStages()
{
    IAppScriptEngine* engine = GetScriptEngine();
    if (engine == nullptr)
        return true;
    bool result = true;
    if (m_parentModel == nullptr)
    {
        Log(2, "Building Script Model...");
        result = engine->BuildScriptModel(*GetHostModel().GetExposedObjects()) && result;
    }
    Log(2, "Compiling Scripts...");
    result = engine->CompileScripts(m_log) && result;
    return result;
}

} // namespace Orvel::AppEngine
