#pragma once

// The script engine of a skin model. Every object of the model becomes a
// script object of a class generated for its shape, reachable as a global
// variable named after its identifier with its sub-objects as handle members
// (gain, gain.max and gain.default give a global gain with the members max and
// defaultValue: "default" is a reserved word of the language). It loads the
// skin's script sections into one module, turns inline code of skin elements
// into commands compiled when the module is built ("this" stands for the
// owner's identifier) and resolves identifiers for "getObjectById".
//
// One engine serves one skin model, on the model's thread.

#include "scripting/ASEngine.h"
#include "serialization/AppObjectsDictionary.h"
#include "skin/model/AppScriptEngine.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace AngelScript
{
class CScriptHandle;
}

namespace Orvel::AppEngineAngelScript
{

class CASObjectsHolder;

// The two options of a new engine, in this order.
struct SAppScriptEngineOptions
{
    bool jit = true;
    bool garbageCollection = true;
};

class CASAppScriptEngine : public virtual AppEngine::IAppScriptEngine,
                           public virtual AppEngine::IScriptLoader,
                           public virtual AppEngine::IScriptSourceLoader,
                           public virtual AppEngine::IScriptNamespaceLoader
{
public:
    explicit CASAppScriptEngine(Core::IMessageLog* defaultLog = nullptr);
    CASAppScriptEngine(const CASAppScriptEngine&) = delete;
    CASAppScriptEngine& operator=(const CASAppScriptEngine&) = delete;
    ~CASAppScriptEngine() override;

    // (Re)creates the script engine and registers the model types and
    // "getObjectById"; null options: both on.
    bool Init(const SAppScriptEngineOptions* options);

    // Proxies dead, pending commands emptied, dictionary and maps forgotten.
    void Disconnect() override;

    // Staged build: classes, objects, then the module and the pending commands.
    bool PreCompile(const Runtime::IConstAppObjectsDictionary& objects, Core::IMessageLog* log) override
    {
        return PrepareScriptModel(objects, log);
    }
    bool BuildScriptModel(const Runtime::IConstAppObjectsDictionary& objects) override
    {
        return CreateScriptObjects(objects, nullptr);
    }
    bool CompileScripts(Core::IMessageLog* log) override { return BuildScripts(log); }

    bool PrepareScriptModel(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log);
    bool CreateScriptObjects(const Runtime::IConstDynamicObjectsDictionary& objects, Core::IMessageLog* log);
    // Builds the module once per engine (a failed build is not tried again),
    // then compiles the commands created since the last call.
    bool BuildScripts(Core::IMessageLog* log);

    // A pending command: it runs nothing until the next CompileScripts.
    Core::ICommand* CompileCommand(const char* source, const char* ownerId, const char* filePath,
                                   int firstLine) override;
    bool LoadScriptFile(const char* path, Core::IMessageLog* log) override;
    bool LoadScriptText(const char* sectionName, const char* text, Core::IMessageLog* log, int firstLine) override;
    // Records a class for the path unless one is recorded; true when recorded
    // now. A class name that is no script identifier is refused.
    bool SetObjectClass(const char* path, const char* className) override;
    bool LoadNamespace(const char* name) override { return m_engine.LoadNamespace(name); }

    // The script object of an identifier ("gain.defaultValue", "coll[2].x"); a
    // null handle when it does not resolve.
    AngelScript::CScriptHandle GetObjectById(const std::string& id) const;
    // The script object of the first dictionary entry holding `object`.
    AngelScript::CScriptHandle GetObjectByModelObject(const Runtime::IDynamicObject* object) const;

    const Runtime::IConstDynamicObjectsDictionary* GetObjectsDictionary() const { return m_dictionary; }
    AngelScript::asIScriptEngine* GetEngine() const { return m_engine.GetEngine(); }
    AngelScriptEngine::CASEngine& GetScriptEngine() { return m_engine; }
    CASObjectsHolder* GetRootHolder() const { return m_rootHolder; }
    int GetObjectCount() const { return m_objectCount; }

    // "this" as a whole word replaced by `owner` (identifier characters around
    // it make it part of another word).
    static std::string ReplaceThis(const std::string& code, const std::string& owner);

    struct CScriptObjectNode;
    struct SMemberRecord;

private:
    struct SPendingCommands;
    class CPendingCommand;

    // Object model (AppScriptObjectModel.cpp).
    std::unique_ptr<CScriptObjectNode> BuildTree(const Runtime::IConstDynamicObjectsDictionary& objects) const;
    void AddToTree(CScriptObjectNode& root, const std::string& id, Runtime::IDynamicObject* object) const;
    std::pair<unsigned, std::string> GenerateDeclarations(CScriptObjectNode& node, Core::IMessageLog* log);
    void RegisterClass(int kind, const std::string& name, const std::string& nameSpace,
                       const std::vector<SMemberRecord>& members, const std::string& elementType);
    void* CreateObjects(CScriptObjectNode& node, CASObjectsHolder& holder, Core::IMessageLog* log);
    void UpdateCollections(CScriptObjectNode& node, CASObjectsHolder& holder, void* storage, Core::IMessageLog* log);
    void CreateElementObjects(CScriptObjectNode& node, void* storage, bool update, Core::IMessageLog* log);
    void OnCollectionChangeBegin();
    void OnCollectionChangeEnd();
    void ClearGenerationState();

    static void GetObjectByIdGeneric(AngelScript::asIScriptGeneric* generic);

    // Generation state.
    int m_classCounter = 0;
    std::unordered_map<std::string, std::string> m_globalTypes;
    std::unordered_map<std::string, int> m_elementObjectCounts;
    std::unordered_map<std::string, std::string> m_declaredClasses;
    std::unordered_map<std::string, std::string> m_generatedClasses;
    std::unordered_map<std::string, std::string> m_declaredClassBodies;

    AngelScriptEngine::CASEngine m_engine;

    // Object state.
    CASObjectsHolder* m_rootHolder = nullptr;
    int m_objectCount = 0;
    const Runtime::IConstDynamicObjectsDictionary* m_dictionary = nullptr;
    Core::TCommand<CASAppScriptEngine> m_collectionChangeBegin;
    Core::TCommand<CASAppScriptEngine> m_collectionChangeEnd;
    int m_collectionChangeDepth = 0;

    // Shared with the commands handed out, so that a command deleted before
    // the build leaves the list.
    std::shared_ptr<SPendingCommands> m_pending;
    bool m_built = false;
    // The module's one build was attempted (kept through Disconnect).
    bool m_moduleBuilt = false;
};

class CASAppScriptEngineFactory : public AppEngine::IAppScriptEngineFactory
{
public:
    // A new engine with "Ov::GUI" loaded, or null when it cannot start.
    AppEngine::IAppScriptEngine* CreateScriptEngine(bool jit, bool garbageCollection) override;
};

// The factory that the programs install at start-up (one per process).
AppEngine::IAppScriptEngineFactory& GetApplicationScriptEngineFactoryInstance();

} // namespace Orvel::AppEngineAngelScript
